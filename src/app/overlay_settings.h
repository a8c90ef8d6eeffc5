#pragma once
// Settings that read through to the user's own settings but keep every change in memory. The
// simulated line runs on them, so that a demonstration can choose ports, baud rates and addresses
// freely without touching what the user stored for the real line.
#include "platform/settings_store.h"

#include <map>
#include <string>
#include <utility>

namespace pondix {

class OverlaySettings : public SettingsStore {
public:
    explicit OverlaySettings(SettingsStore& base) : base_(base) {}

    int GetInt(const std::string& section, const std::string& name, int defaultValue) override;
    std::string GetText(const std::string& section, const std::string& name,
                        const std::string& defaultValue) override;
    bool Contains(const std::string& section, const std::string& name) override;
    void SetInt(const std::string& section, const std::string& name, int value) override;
    void SetText(const std::string& section, const std::string& name,
                 const std::string& value) override;

private:
    struct Value {
        bool isText = false;
        int number = 0;
        std::string text;
    };
    using Key = std::pair<std::string, std::string>;
    SettingsStore& base_;
    std::map<Key, Value> values_;
};

} // namespace pondix

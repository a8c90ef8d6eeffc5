#pragma once
// The per-user settings of the program: integer and text values by section and value name.
#include <string>

namespace pondix {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual int GetInt(const std::string& section, const std::string& name, int defaultValue) = 0;
    virtual std::string GetText(const std::string& section, const std::string& name,
                                const std::string& defaultValue) = 0;
    // True when the value is stored (of either kind).
    virtual bool Contains(const std::string& section, const std::string& name) = 0;
    virtual void SetInt(const std::string& section, const std::string& name, int value) = 0;
    virtual void SetText(const std::string& section, const std::string& name,
                         const std::string& value) = 0;
};

} // namespace pondix

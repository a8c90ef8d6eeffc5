#pragma once
// The per-user settings through QSettings("Karvell", "Pondix"): the registry key
// Software\Karvell\Pondix on Windows, an INI file in the user's configuration folder elsewhere.
// A section is a QSettings group, a value name its key.
#include "platform/settings_store.h"

#include <QSettings>

namespace pondix {

class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore();

    int GetInt(const std::string& section, const std::string& name, int defaultValue) override;
    std::string GetText(const std::string& section, const std::string& name,
                        const std::string& defaultValue) override;
    bool Contains(const std::string& section, const std::string& name) override;
    void SetInt(const std::string& section, const std::string& name, int value) override;
    void SetText(const std::string& section, const std::string& name,
                 const std::string& value) override;

    // Writes pending changes out now (they are written at the latest when the store goes).
    void Sync() { settings_.sync(); }

private:
    QSettings settings_;
};

} // namespace pondix

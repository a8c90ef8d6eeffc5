/*
 * Reads and writes per-user values through one QSettings object, each addressed by a key made of
 * the section and the value name joined with a slash, so a section acts as a QSettings group.
 * Reads return the caller's default when the key is absent, and integer reads do so also when the
 * stored value does not convert to a number.
 */
#include "platform/qt_settings_store.h"

namespace pondix {
namespace {

// Example: section "Line" and name "Baud" give "Line/Baud"; a slash inside either part would nest
// a further group.
QString Key(const std::string& section, const std::string& name) {
    return QString::fromStdString(section) + u'/' + QString::fromStdString(name);
}

} // namespace

QtSettingsStore::QtSettingsStore()
    : settings_(QStringLiteral("Karvell"), QStringLiteral("Pondix")) {}

int QtSettingsStore::GetInt(const std::string& section, const std::string& name, int defaultValue) {
    const QVariant value = settings_.value(Key(section, name));
    if (!value.isValid())
        return defaultValue;
    // The INI file gives every value back as text; a text that is no number reads as absent.
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : defaultValue;
}

std::string QtSettingsStore::GetText(const std::string& section, const std::string& name,
                                     const std::string& defaultValue) {
    const QVariant value = settings_.value(Key(section, name));
    if (!value.isValid())
        return defaultValue;
    return value.toString().toStdString();
}

bool QtSettingsStore::Contains(const std::string& section, const std::string& name) {
    return settings_.contains(Key(section, name));
}

void QtSettingsStore::SetInt(const std::string& section, const std::string& name, int value) {
    settings_.setValue(Key(section, name), value);
}

void QtSettingsStore::SetText(const std::string& section, const std::string& name,
                              const std::string& value) {
    settings_.setValue(Key(section, name), QString::fromStdString(value));
}

} // namespace pondix

/*
 * Answers each read from the value set in memory when the section and name have one, and from the
 * underlying store otherwise, while every write goes only into the in-memory map, so nothing set
 * here ever reaches the underlying store. Each kept value remembers whether it was set as text or
 * as a number, and the getters convert between the two when asked for the other kind.
 */
#include "app/overlay_settings.h"

#include <charconv>

namespace pondix {

int OverlaySettings::GetInt(const std::string& section, const std::string& name, int defaultValue) {
    const auto it = values_.find({section, name});
    if (it == values_.end())
        return base_.GetInt(section, name, defaultValue);
    if (!it->second.isText)
        return it->second.number;
    // Text set through SetText counts as a number only when the whole of it parses: "42" gives 42,
    // while "42x" or "x" give defaultValue.
    int number = 0;
    const std::string& text = it->second.text;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return (error == std::errc() && end == text.data() + text.size()) ? number : defaultValue;
}

std::string OverlaySettings::GetText(const std::string& section, const std::string& name,
                                     const std::string& defaultValue) {
    const auto it = values_.find({section, name});
    if (it == values_.end())
        return base_.GetText(section, name, defaultValue);
    return it->second.isText ? it->second.text : std::to_string(it->second.number);
}

bool OverlaySettings::Contains(const std::string& section, const std::string& name) {
    return values_.count({section, name}) != 0 || base_.Contains(section, name);
}

void OverlaySettings::SetInt(const std::string& section, const std::string& name, int value) {
    values_[{section, name}] = Value{false, value, {}};
}

void OverlaySettings::SetText(const std::string& section, const std::string& name,
                              const std::string& value) {
    values_[{section, name}] = Value{true, 0, value};
}

} // namespace pondix

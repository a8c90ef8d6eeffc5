#pragma once
// A moment as the user's local time, in a strftime format ("%Y-%m-%d %H:%M"): the time stamps of
// records, reports, log and backup file names.
#include <ctime>
#include <string>

namespace pondix {

inline std::string LocalTimeText(std::time_t time, const char* format) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

} // namespace pondix

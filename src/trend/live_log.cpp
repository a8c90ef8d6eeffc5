#include "trend/live_log.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace pondix {

std::string IsoTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto sinceEpoch = time.time_since_epoch();
    const auto secs = floor<seconds>(sinceEpoch);
    const auto millis = duration_cast<milliseconds>(sinceEpoch - secs).count();
    const std::time_t whole = static_cast<std::time_t>(secs.count());
    std::tm utc{};
    gmtime_r(&whole, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis));
    return text;
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string LiveLogLine(const LiveLogRecord& record) {
    return IsoTime(record.time) + ',' + std::to_string(record.address) + ',' +
           CsvField(record.type) + ',' + CsvField(record.value) + ',' + CsvField(record.unit) +
           ',' + CsvField(record.state) + ',' + CsvField(record.status);
}

LiveLogFile::~LiveLogFile() {
    Close();
}

bool LiveLogFile::Open(const std::string& path, std::string& reason) {
    Close();
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    if (std::fprintf(file_, "%s\n", kLiveLogHeader) < 0 || std::fflush(file_) != 0) {
        reason = path + ": " + std::strerror(errno);
        Close();
        return false;
    }
    return true;
}

bool LiveLogFile::Write(const LiveLogRecord& record) {
    if (file_ == nullptr)
        return false;
    const std::string line = LiveLogLine(record) + '\n';
    return std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
           std::fflush(file_) == 0;
}

void LiveLogFile::Close() {
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
}

} // namespace pondix

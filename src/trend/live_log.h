#pragma once
// Logging live values to a CSV file, one line per value read: ISO time, address, type, value,
// unit, state and status. Each line is flushed as it is written, so that a crash loses at most
// the line being written.
#include <chrono>
#include <cstdio>
#include <string>

namespace pondix {

inline constexpr const char* kLiveLogHeader = "time,address,type,value,unit,state,status";

struct LiveLogRecord {
    std::chrono::system_clock::time_point time;
    int address = 0;
    std::string type;
    std::string value; // empty when the instrument gave no valid value
    std::string unit;
    std::string state;
    std::string status;
};

// UTC with milliseconds: 2026-12-14T01:50:00.123Z.
std::string IsoTime(std::chrono::system_clock::time_point time);
// A field as CSV keeps it: quoted when it holds a comma, a quote or a line end, its quotes doubled.
std::string CsvField(const std::string& text);
// The record's line, without the line end.
std::string LiveLogLine(const LiveLogRecord& record);

class LiveLogFile {
public:
    LiveLogFile() = default;
    ~LiveLogFile();
    LiveLogFile(const LiveLogFile&) = delete;
    LiveLogFile& operator=(const LiveLogFile&) = delete;

    // Starts a new file with the header line; false with the system's reason.
    bool Open(const std::string& path, std::string& reason);
    bool IsOpen() const { return file_ != nullptr; }
    // Appends the record's line and flushes it; false when the write failed.
    bool Write(const LiveLogRecord& record);
    void Close();
    const std::string& Path() const { return path_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
};

} // namespace pondix

#pragma once
// Logging live values to a CSV file, one line per value read: ISO time, address, type, value,
// unit, state and status. Each line is flushed as it is written, so that a crash loses at most
// the line being written.
#include "platform/owner.h"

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
// The value field for a text a window shows: the number as shown without its padding blanks, or
// empty for a text that is no number (dashes, an error mark).
std::string LoggedValue(const std::string& shownText);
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
    // Appends the record's line and flushes it; false when the write failed, with the system's
    // reason in LastError().
    bool Write(const LiveLogRecord& record);
    void Close();
    const std::string& Path() const { return path_; }
    const std::string& LastError() const { return error_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string error_;
};

class Prompter;

// The name proposed for a new log: pondix-log-YYYYMMDD-HHMMSS.csv in local time, with the part
// between "pondix-log-" and the time when one is given (pondix-log-addr3-20261214-045900.csv).
std::string ProposedLogName(std::chrono::system_clock::time_point time, const std::string& part);

// A live log the user starts and stops. Starting asks for the file and creates it; a file that
// cannot be created is told with the system's reason and no log runs. A write that fails ends the
// log with a message; the lines written before it stay in the file.
class LiveLogSession {
public:
    explicit LiveLogSession(Prompter& prompter) : prompter_(prompter) {}

    // False when the user cancelled or the file could not be created.
    bool Start(OwnerHandle owner, const std::string& namePart);
    bool Running() const { return file_.IsOpen(); }
    const std::string& Path() const { return file_.Path(); }
    // False when the log does not run or the write failed (the log has then ended and the
    // message has been shown).
    bool Write(const LiveLogRecord& record, OwnerHandle owner);
    void Stop() { file_.Close(); }

private:
    Prompter& prompter_;
    LiveLogFile file_;
};

} // namespace pondix

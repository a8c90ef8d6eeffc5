/*
 * Turns live log records into CSV lines and writes them. LiveLogLine joins IsoTime, the address
 * and the CsvField-quoted texts in the header's order. LiveLogFile owns the FILE and flushes after
 * the header and after each line. LiveLogSession wraps it with the file dialog and the error
 * messages. A failed session write closes the file, so later writes return false without another
 * message.
 */
#include "trend/live_log.h"

#include "comm/text_arguments.h"
#include "platform/local_time.h"
#include "platform/prompter.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "trend/live_trend.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace pondix {

std::string IsoTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto sinceEpoch = time.time_since_epoch();
    // floor rather than a cast, so a time before the epoch keeps non-negative milliseconds: -0.25
    // s gives seconds -1 and millis 750.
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
    // Text with no comma, quote or line end comes back as is; a"b,c becomes "a""b,c".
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

std::string LoggedValue(const std::string& shownText) {
    if (!ParseShownNumber(shownText))
        return "";
    // begin is always found here, because ParseShownNumber refused an all-blank text; both ends
    // are trimmed, so "  12.5 " gives "12.5".
    const std::size_t begin = shownText.find_first_not_of(' ');
    return shownText.substr(begin, shownText.find_last_not_of(' ') - begin + 1);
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
    // Mode "w" empties an existing file of that name before the header starts it.
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    // Flushing the header at once makes a failure show here rather than at the first record; a
    // file that took no header is closed.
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
    if (std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0)
        return true;
    error_ = path_ + ": " + std::strerror(errno);
    return false;
}

void LiveLogFile::Close() {
    if (file_ != nullptr)
        std::fclose(file_);
    // Reset after closing, so a second Close, such as the destructor's, does nothing.
    file_ = nullptr;
}

std::string ProposedLogName(std::chrono::system_clock::time_point time, const std::string& part) {
    const std::time_t whole = std::chrono::system_clock::to_time_t(time);
    const std::string stamp = LocalTimeText(whole, "%Y%m%d-%H%M%S");
    return "pondix-log-" + (part.empty() ? std::string() : part + "-") + stamp + ".csv";
}

bool LiveLogSession::Start(OwnerHandle owner, const std::string& namePart) {
    FileChoice choice;
    choice.save = true;
    choice.title = LoadString(str::kLiveLogFileTitle);
    choice.filter = LoadString(str::kLiveLogFilter);
    choice.defaultExtension = "csv";
    choice.initialPath = ProposedLogName(std::chrono::system_clock::now(), namePart);
    std::string path;
    if (!prompter_.ChooseFile(owner, choice, path))
        return false;
    std::string reason;
    if (!file_.Open(path, reason)) {
        prompter_.ShowError(owner, LoadStringWith(str::kLiveLogNotCreated, {reason}),
                            PromptCaption::AppTitle);
        return false;
    }
    return true;
}

bool LiveLogSession::Write(const LiveLogRecord& record, OwnerHandle owner) {
    // A session never started, or already ended by a failed write, returns false without a
    // message.
    if (!file_.IsOpen())
        return false;
    if (file_.Write(record))
        return true;
    // Closed before the message, so that nothing more is tried while it is read.
    const std::string reason = file_.LastError();
    file_.Close();
    prompter_.ShowError(owner, LoadStringWith(str::kLiveLogWriteFailed, {reason}),
                        PromptCaption::AppTitle);
    return false;
}

} // namespace pondix

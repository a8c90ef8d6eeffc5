#pragma once
// What the live-log tests share: reading a CSV line back, and a file that may grow no further
// (as on a full disk).
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

namespace pondix::test {

// The fields of a CSV line (quoted fields with doubled quotes).
inline std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// While it lives, no file of the process may grow past the size given, and a write that would
// gets EFBIG instead of the signal.
class FileSizeCap {
public:
    explicit FileSizeCap(std::uintmax_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = before_;
        capped.rlim_cur = static_cast<rlim_t>(bytes);
        capped_ = setrlimit(RLIMIT_FSIZE, &capped) == 0;
    }
    ~FileSizeCap() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;
    bool Capped() const { return capped_; }

private:
    rlimit before_{};
    void (*oldHandler_)(int) = nullptr;
    bool capped_ = false;
};

} // namespace pondix::test

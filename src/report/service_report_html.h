#pragma once
// What a service report holds, and the report as one self-contained HTML page (its style inline,
// no link but those to the set-up backups beside it in its folder), which prints as it shows.
// Every text that comes from an instrument, the line or a file is escaped, so that a name like
// "<b>&" shows as it was typed.
#include "comm/traffic_capture.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace pondix {

// One row of the instruments' table: an instrument that answered, or a run of addresses that did
// not (address to lastAddress).
struct ServiceReportRow {
    int address = 0;
    int lastAddress = 0;
    bool answered = false;
    // Why the address, or a part of what the report reads of it, could not be read.
    std::string problem;
    std::string typeName;
    std::string serialNumber;
    std::string name; // the instrument's own name, where its family keeps one
    std::string application;
    std::string bootLoader;
    std::string stateText;
    std::string statusText;
    std::string gross; // empty for a type without weights
    std::string net;
    std::string backupFile; // a file name in the report's folder; empty when none was written
};

struct ServiceReport {
    std::string programVersion;
    std::time_t time = 0;
    std::string port;
    std::string lineParameters;
    std::vector<ServiceReportRow> rows;
    std::vector<AddressTraffic> traffic;
    std::vector<std::string> trafficLines; // oldest first
    bool stopped = false;                  // the user stopped before every address was asked
};

// The text with &, <, >, " and ' as character references, and every control character but tab,
// line feed and carriage return (which no HTML or XML page may hold) as U+FFFD.
std::string HtmlEscaped(std::string_view text);

// The whole page, well-formed XHTML that any browser shows.
std::string ServiceReportHtml(const ServiceReport& report);

} // namespace pondix

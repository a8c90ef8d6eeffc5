/*
 * Builds the service report page as one string from a ServiceReport. ServiceReportHtml writes the
 * head with the inline style, then the overview table, the instruments' two tables, the traffic
 * statistics and the last traffic lines, in that order. The section builders only read the report
 * and append HTML. Every text from the report or the string table passes through HtmlEscaped, by
 * way of Cell, NumberCell or Text, while tags and attributes are fixed literals.
 */
#include "report/service_report_html.h"

#include "comm/text_arguments.h"
#include "platform/local_time.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <cstdint>
#include <initializer_list>

namespace pondix {
namespace {

constexpr int kProgramVersionId = 62502; // "Program version"
constexpr int kDateTimeId = 62503;       // "Date and time"
constexpr int kPortId = 62504;           // "Port"
constexpr int kLineParametersId = 62505; // "Line parameters"
constexpr int kInstrumentsId = 62507;    // "Instruments"
constexpr int kTypeId = 62508;           // "Type"
constexpr int kSerialNumberId = 62509;   // "Serial number"
constexpr int kNameId = 62510;           // "Name"
constexpr int kApplicationId = 62511;    // "Application program"
constexpr int kBootLoaderId = 62512;     // "Boot loader"
constexpr int kStateId = 62513;          // "State"
constexpr int kStatusId = 62514;         // "Status"
constexpr int kGrossId = 62515;          // "Gross"
constexpr int kNetId = 62516;            // "Net"
constexpr int kBackupId = 62517;         // "Set-up backup"
constexpr int kNoAnswerId = 62518;       // "No answer"
constexpr int kTrafficLinesId = 62520;   // "Last %1 lines of traffic"
constexpr int kStoppedId = 62528;        // "Stopped: not every address was asked."
constexpr int kProblemId = 62530;        // "Problem"
constexpr int kNoAddressId = 62531;      // "No address was asked."
constexpr int kNoTrafficId = 62532;      // "No traffic."
constexpr int kStatesId = 62534;         // "State and live values"

// Kept small and plain: a browser shows it, a printer prints it, and the PDF's layout engine
// knows every rule of it.
constexpr const char* kStyle =
    "body { font-family: sans-serif; font-size: 9pt; }\n"
    "h1 { font-size: 15pt; }\n"
    "h2 { font-size: 12pt; margin-top: 14pt; }\n"
    "table { border-collapse: collapse; }\n"
    "th, td { border: 1px solid #808080; padding: 2px 4px; "
    "vertical-align: top; }\n"
    "th { background-color: #e0e0e0; text-align: left; }\n"
    "td.number { text-align: right; white-space: nowrap; }\n"
    "tr.silent td { color: #a00000; }\n"
    "pre { font-family: monospace; font-size: 7pt; white-space: pre-wrap; }\n"
    "@media print { h2 { page-break-after: avoid; } }\n";

std::string Text(int id) {
    return HtmlEscaped(LoadString(id));
}

// Only the text is escaped; tag is always a fixed literal such as "th".
std::string Cell(const std::string& text, const char* tag = "td") {
    return std::string("<") + tag + ">" + HtmlEscaped(text) + "</" + tag + ">";
}

std::string NumberCell(const std::string& text) {
    return "<td class=\"number\">" + HtmlEscaped(text) + "</td>";
}

std::string Heading(int id) {
    return "<h2>" + Text(id) + "</h2>\n";
}

std::string Overview(const ServiceReport& report) {
    std::string html = "<table>\n";
    // Each pair is a label id and its value; the time appears in local time as year-month-day and
    // a 24-hour clock.
    const std::pair<int, std::string> rows[] = {
        {kProgramVersionId, report.programVersion},
        {kDateTimeId, LocalTimeText(report.time, "%Y-%m-%d %H:%M:%S")},
        {kPortId, report.port},
        {kLineParametersId, report.lineParameters},
    };
    for (const auto& [id, value] : rows)
        html += "<tr>" + Cell(LoadString(id), "th") + Cell(value) + "</tr>\n";
    return html + "</table>\n";
}

std::string AddressText(const ServiceReportRow& row) {
    // A run of silent addresses shows as a range, for example address 5 with lastAddress 7 gives
    // "5-7"; a single address, where both are equal, shows alone.
    return row.lastAddress > row.address
               ? std::to_string(row.address) + "-" + std::to_string(row.lastAddress)
               : std::to_string(row.address);
}

std::string HeadingRow(std::initializer_list<int> ids) {
    std::string html = "<tr>";
    for (const int id : ids)
        html += Cell(LoadString(id), "th");
    return html + "</tr>\n";
}

// Who each instrument is: type, serial number, name, programs and its backup.
std::string IdentificationRow(const ServiceReportRow& row) {
    // The link is relative, so it works while the page stays beside the backup file; the escaped
    // name serves as both the href and the link text.
    std::string backup = "<td></td>";
    if (!row.backupFile.empty()) {
        const std::string file = HtmlEscaped(row.backupFile);
        backup = "<td><a href=\"" + file + "\">" + file + "</a></td>";
    }
    return "<tr>" + NumberCell(AddressText(row)) + Cell(row.typeName) + "<td class=\"number\">" +
           HtmlEscaped(row.serialNumber) + "</td>" + Cell(row.name) + Cell(row.application) +
           Cell(row.bootLoader) + backup + "</tr>\n";
}

// How each address is: the instrument's state, status and weights, or that it did not answer.
std::string StateRow(const ServiceReportRow& row) {
    if (!row.answered) {
        // The colspan covers type, state, status, gross and net, so the problem still falls in the
        // last of the states table's seven columns.
        return "<tr class=\"silent\">" + NumberCell(AddressText(row)) + "<td colspan=\"5\">" +
               Text(kNoAnswerId) + "</td>" + Cell(row.problem) + "</tr>\n";
    }
    return "<tr>" + NumberCell(AddressText(row)) + Cell(row.typeName) + Cell(row.stateText) +
           Cell(row.statusText) + NumberCell(row.gross) + NumberCell(row.net) + Cell(row.problem) +
           "</tr>\n";
}

std::string Instruments(const ServiceReport& report) {
    std::string html = Heading(kInstrumentsId);
    if (report.stopped)
        html += "<p>" + Text(kStoppedId) + "</p>\n";
    // With no rows at all neither table is written, only the note.
    if (report.rows.empty())
        return html + "<p>" + Text(kNoAddressId) + "</p>\n";
    html += "<table width=\"100%\">\n" +
            HeadingRow({str::kTrafficStatsFirstColumn, kTypeId, kSerialNumberId, kNameId,
                        kApplicationId, kBootLoaderId, kBackupId});
    // Silent runs have no identification and appear only in the states table below.
    for (const ServiceReportRow& row : report.rows) {
        if (row.answered)
            html += IdentificationRow(row);
    }
    html += "</table>\n<h2>" + Text(kStatesId) + "</h2>\n<table width=\"100%\">\n" +
            HeadingRow({str::kTrafficStatsFirstColumn, kTypeId, kStateId, kStatusId, kGrossId,
                        kNetId, kProblemId});
    for (const ServiceReportRow& row : report.rows)
        html += StateRow(row);
    return html + "</table>\n";
}

std::string TrafficTable(const ServiceReport& report) {
    std::string html = Heading(str::kTrafficStatsTitle);
    if (report.traffic.empty())
        return html + "<p>" + Text(kNoTrafficId) + "</p>\n";
    html += "<table>\n<tr>";
    // The headings are consecutive string ids from kTrafficStatsFirstColumn; each row's cells
    // follow in the same order: seven counts, four response times, then the suggestion.
    for (int column = 0; column < str::kTrafficStatsColumnCount; ++column)
        html += Cell(LoadString(str::kTrafficStatsFirstColumn + column), "th");
    html += "</tr>\n";
    for (const AddressTraffic& row : report.traffic) {
        html += "<tr>";
        // The address is cast to uint64_t so it can share one list with the counts.
        for (const std::uint64_t count :
             {static_cast<std::uint64_t>(row.address), row.transactions, row.answers, row.timeouts,
              row.checksumErrors, row.exceptionReplies, row.otherErrors})
            html += NumberCell(std::to_string(count));
        for (const std::int64_t micros :
             {row.minMicros, row.medianMicros, row.p95Micros, row.maxMicros})
            html += NumberCell(ResponseMsText(micros));
        // A suggested extra timeout of 0 or less leaves the cell blank.
        html += NumberCell(row.suggestedAdditionalMs > 0 ? std::to_string(row.suggestedAdditionalMs)
                                                         : std::string());
        html += "</tr>\n";
    }
    return html + "</table>\n";
}

std::string TrafficLines(const ServiceReport& report) {
    std::string html =
        "<h2>" +
        HtmlEscaped(LoadStringWith(kTrafficLinesId, {std::to_string(report.trafficLines.size())})) +
        "</h2>\n";
    if (report.trafficLines.empty())
        return html + "<p>" + Text(kNoTrafficId) + "</p>\n";
    // pre keeps each line's spacing, and the style's pre-wrap wraps long lines instead of widening
    // the page.
    html += "<pre>";
    for (const std::string& line : report.trafficLines)
        html += HtmlEscaped(line) + "\n";
    return html + "</pre>\n";
}

} // namespace

std::string HtmlEscaped(std::string_view text) {
    std::string escaped;
    // The size is only a lower bound, since one special character can grow to six bytes, as with
    // "&quot;".
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            // Bytes from 0x80 up pass unchanged, so multi-byte UTF-8 sequences stay whole; only
            // control bytes below 0x20 other than tab, line feed and carriage return, and DEL, are
            // replaced.
            if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F)
                escaped += "\xEF\xBF\xBD"; // U+FFFD
            else
                escaped += c;
        }
    }
    return escaped;
}

std::string ServiceReportHtml(const ServiceReport& report) {
    // The xmlns attribute and the self-closed meta tag keep the page well-formed as XML as well as
    // HTML.
    std::string html = "<!DOCTYPE html>\n"
                       "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
                       "<meta charset=\"utf-8\" />\n<title>" +
                       Text(str::kServiceReportTitle) + "</title>\n<style type=\"text/css\">\n" +
                       kStyle + "</style>\n</head>\n<body>\n<h1>" + Text(str::kServiceReportTitle) +
                       "</h1>\n";
    // Each section returns complete elements, so a section with no rows leaves its note in place
    // and the page stays well-formed.
    html += Overview(report);
    html += Instruments(report);
    html += TrafficTable(report);
    html += TrafficLines(report);
    return html + "</body>\n</html>\n";
}

} // namespace pondix

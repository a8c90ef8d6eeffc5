// pondix-cli report: the service report of the line and its instruments, the same procedure as the
// program's "File > Service report...".
#include "cli/cli_command_table.h"
#include "comm/bus_address.h"
#include "procedure/procedure.h"
#include "report/service_report.h"

#include <ctime>
#include <optional>

namespace pondix {
namespace {

// Builds the report input from the folder argument and the checked address range, runs it as a
// procedure, then writes one line per instrument that answered, followed by the report's file
// paths.
int RunReport(CliContext& ctx) {
    ServiceReportInput input;
    input.folder = ctx.invocation.args[0];
    for (int address = ctx.arguments.address; address <= ctx.arguments.last; ++address)
        input.addresses.push_back(address);
    input.programVersion = ctx.services.programVersion;
    input.time = std::time(nullptr);
    input.writePdf = ctx.services.writePdf;
    CServiceReport report(*ctx.comm, std::move(input));
    // shownFound holds the last count written. The callback writes the second field only when its
    // text changes and the count is above 0, so each new count of instruments found appears once
    // on the error stream.
    int shownFound = -1;
    const auto progress = [&](const CProcedure& procedure) {
        const std::vector<std::string> fields = procedure.FieldTexts();
        if (fields.size() < 2 || std::to_string(shownFound) == fields[1])
            return;
        shownFound = std::stoi(fields[1]);
        if (shownFound > 0) {
            ctx.err << procedure.Fields()[1].label << ' ' << fields[1] << '\n';
            ctx.err.flush();
        }
    };
    if (RunProcedure(report, ctx.services.clock, progress) != ProcedureEnd::Done)
        return kCliFailed; // the folder or a file could not be written: said already
    // Addresses that did not answer are left out, and a backup file name is added only for a row
    // that has one.
    for (const ServiceReportRow& row : report.Report().rows) {
        if (!row.answered)
            continue;
        ctx.out << row.address << ' ' << row.typeName << ' ' << row.serialNumber;
        if (!row.backupFile.empty())
            ctx.out << ' ' << row.backupFile;
        ctx.out << '\n';
    }
    ctx.out << report.HtmlPath() << '\n';
    // The PDF path is written only when a PDF writer was given in the services.
    if (ctx.services.writePdf)
        ctx.out << report.PdfPath() << '\n';
    ctx.out.flush();
    return kCliOk;
}

} // namespace

std::vector<CliCommand> ReportCliCommands() {
    return {
        {"report", "report DIR [--from A --to B]",
         "write a service report of the line and its instruments",
         "Asks every address from A to B (1-247 when not given) and writes the service\n"
         "report into the folder DIR, which must be empty or new: report.html and\n"
         "report.pdf with the program version, the time, the port and line parameters,\n"
         "each instrument found (type, serial number, programs, state, status, weights),\n"
         "the addresses that did not answer, the response times and errors per address\n"
         "and the last 200 lines of traffic; and a set-up backup of every instrument\n"
         "with a set-up, named by type, address and serial number. Writes a line per\n"
         "instrument found and the report's files.\n",
         1, 1, true, false, CheckAddressRange, RunReport, false, kCliFailed, kCliAddressRange},
    };
}

} // namespace pondix

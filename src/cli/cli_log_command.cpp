// pondix-cli log: the live values of instruments as CSV lines on standard output, read as the
// main list reads them (the list's block of the live registers, two retries, the short timeout),
// one round of all the instruments every interval.
#include "cli/cli_command_table.h"
#include "comm/serial_comm.h"
#include "instrument/instr_list_polling.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "trend/list_log_record.h"
#include "trend/live_log.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace pondix {
namespace {

constexpr int kMinIntervalMs = 50;
constexpr int kMaxIntervalMs = 3'600'000;
constexpr int kDefaultIntervalMs = 1000;
constexpr int kMaxRounds = 1'000'000'000;

using PollRegisters = std::array<std::uint16_t, kPollRegisterCount>;

int CheckLog(CliContext& ctx) {
    for (const std::string& text : ctx.invocation.args) {
        const auto address = CliAddress(ctx, "ADDR", text);
        if (!address)
            return kCliUsage;
        ctx.arguments.addresses.push_back(*address);
    }
    ctx.arguments.intervalMs = kDefaultIntervalMs;
    if (ctx.invocation.interval) {
        const auto interval = CliArgument(ctx, "--interval", *ctx.invocation.interval,
                                          kMinIntervalMs, kMaxIntervalMs);
        if (!interval)
            return kCliUsage;
        ctx.arguments.intervalMs = *interval;
    }
    if (ctx.invocation.count) {
        const auto rounds = CliArgument(ctx, "--count", *ctx.invocation.count, 1, kMaxRounds);
        if (!rounds)
            return kCliUsage;
        ctx.arguments.rounds = *rounds;
    }
    return kCliOk;
}

// An instrument of the log, and as the list keeps it: one that did not answer is tried again only
// every kSkipLimit rounds, with no retry.
struct Watched {
    int address;
    bool silent = false;
    int skipped = 0;
};

// The list's read of the instrument's live block, which carries its type as well; result
// receives the master's result.
LiveLogRecord ReadRecord(CSerialComm& comm, Watched& watched, ModbusResult& result) {
    PollRegisters registers{};
    result = comm.ReadRegisters(watched.address, kPollFirstRegister, kPollRegisterCount,
                                Exchange::Silent(watched.silent ? 0 : 1, comm.PollTimeout()),
                                registers.data());
    const bool readOk = result == kModbusOk;
    watched.silent = !readOk;
    return ListLogRecord(watched.address, readOk, registers.data(),
                         std::chrono::system_clock::now());
}

// The line of a silent instrument that is not asked in this round.
LiveLogRecord NotAskedRecord(const Watched& watched) {
    LiveLogRecord record;
    record.time = std::chrono::system_clock::now();
    record.address = watched.address;
    record.status = LoadString(str::kLogNotAsked);
    return record;
}

int RunLog(CliContext& ctx) {
    std::vector<Watched> instruments;
    for (const int address : ctx.arguments.addresses)
        instruments.push_back({address});
    Clock& clock = ctx.comm->GetClock();
    ctx.out << kLiveLogHeader << '\n';
    ctx.out.flush();
    for (int round = 0; ctx.arguments.rounds == 0 || round < ctx.arguments.rounds; ++round) {
        const std::int64_t start = clock.NowMicros();
        for (Watched& watched : instruments) {
            if (watched.silent && ++watched.skipped < kSkipLimit) {
                ctx.out << LiveLogLine(NotAskedRecord(watched)) << '\n';
                ctx.out.flush();
                continue;
            }
            watched.skipped = 0;
            ModbusResult result = kModbusOk;
            const LiveLogRecord record = ReadRecord(*ctx.comm, watched, result);
            if (result == kNoPort || result == kTransmitError) {
                // The line itself has gone: no instrument can be read any more.
                ctx.comm->ShowCommError(result, "", false, kNoOwner);
                return kCliFailed;
            }
            ctx.out << LiveLogLine(record) << '\n';
            ctx.out.flush();
        }
        if (ctx.arguments.rounds != 0 && round + 1 == ctx.arguments.rounds)
            break;
        const std::int64_t spentMs = (clock.NowMicros() - start) / 1000;
        if (spentMs < ctx.arguments.intervalMs)
            clock.SleepMs(static_cast<int>(ctx.arguments.intervalMs - spentMs));
    }
    return kCliOk;
}

} // namespace

std::vector<CliCommand> LogCliCommands() {
    return {
        {"log", "log ADDR... [--interval MS] [--count N]", "log live values as CSV",
         "Reads the live value, state and status of each instrument ADDR (1-247) as the\n"
         "main list does (one that does not answer is tried again every tenth round),\n"
         "once every --interval milliseconds (50-3600000, default 1000), and writes one\n"
         "CSV line per instrument and round: ISO time, address, type, value, unit,\n"
         "state, status, after a header line. --count ends after N rounds; without it\n"
         "the log runs until it is stopped. The value is empty when the instrument gives\n"
         "none; the unit is empty, as the live registers do not carry it.\n",
         1, -1, true, false, CheckLog, RunLog, false, kCliFailed, kCliIntervalAndCount},
    };
}

} // namespace pondix

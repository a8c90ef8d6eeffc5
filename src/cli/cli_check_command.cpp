// pondix-cli check: the check of a scale with test weights on the terminal. Each step asks for
// its load to be put on, then reads the scale until the reading is stable (or the time limit
// passes) and takes it; the record goes to standard output as CSV, and to a file with --csv.
#include "calibration/check_instrument.h"
#include "calibration/test_weight_check.h"
#include "cli/cli_command_table.h"
#include "comm/serial_comm.h"
#include "comm/text_arguments.h"
#include "platform/clock.h"
#include "platform/local_time.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace pondix {
namespace {

// The pause between reads while a step waits to be stable, in milliseconds; with the default wait
// of 30 seconds a step gets about 150 reads before it gives up.
constexpr int kCheckPollMs = 200; // as the instrument windows poll
// The block count passed to ReadLiveBlock on every read of a step.
constexpr int kCheckBlockCount = 17;
// The wait per step when --wait is not given; CheckCheck sets it before it looks at the option, so
// a check without --wait still has a limit.
constexpr int kDefaultWaitSeconds = 30;
// The upper end of the range --wait is held to; the lower end is 1.
constexpr int kMaxWaitSeconds = 3600;

// Parses the whole text as one finite decimal with std::from_chars. "2.5" gives 2.5; "2.5x" fails
// because the parse stops before the end; "inf" parses but is refused as not finite. A leading '+'
// or space is refused too, as from_chars does not take them.
std::optional<double> Decimal(const std::string& text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Checks and turns the check's options into ctx.arguments before the run. Any refusal returns at
// once, so RunCheck only sees loads above 0, a tolerance above 0 and a wait within range.
int CheckCheck(CliContext& ctx) {
    const auto address = CliAddress(ctx, "ADDR", ctx.invocation.args[0]);
    if (!address)
        return kCliUsage;
    ctx.arguments.address = *address;
    CliArguments& arguments = ctx.arguments;
    arguments.waitSeconds = kDefaultWaitSeconds;
    // "--load 100 --load 200" or "--load 100,200".
    for (const std::string& given : ctx.invocation.loads) {
        // Splits one --load value on commas. "100,200" gives 100, then the count npos - 4 makes
        // substr take the rest, giving 200. An empty piece, as in "100,,200" or "100,", fails
        // Decimal and refuses the whole command.
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = given.find(',', start);
            const std::string text = given.substr(start, comma - start);
            const auto mass = Decimal(text);
            if (!mass || *mass <= 0.0)
                return CliUsageError(ctx.err, "--load must be a mass above 0, not '" + text + "'");
            arguments.loads.push_back(*mass);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    // The count is checked over all loads from every --load together, so three options of four
    // masses each are refused as twelve.
    if (arguments.loads.empty() || arguments.loads.size() > kMaxCheckLoads)
        return CliUsageError(ctx.err, "check needs one to ten --load MASS");
    if (!ctx.invocation.tolerance)
        return CliUsageError(ctx.err, "check needs --tolerance D");
    std::string tolerance = *ctx.invocation.tolerance;
    // "2" or "2d": divisions; "0.5u": in the instrument's unit.
    arguments.toleranceInDivisions = true;
    // Only the last character is a unit mark. "0.5u" gives 0.5 in the unit, and "2" or "2d" gives
    // 2 divisions. "d" alone leaves an empty text that Decimal refuses; the message then quotes
    // the text as the user gave it.
    if (!tolerance.empty() && (tolerance.back() == 'd' || tolerance.back() == 'u')) {
        arguments.toleranceInDivisions = tolerance.back() == 'd';
        tolerance.pop_back();
    }
    const auto value = Decimal(tolerance);
    if (!value || *value <= 0.0)
        return CliUsageError(ctx.err, "--tolerance must be a number above 0 (divisions, or with "
                                      "u in the unit), not '" +
                                          *ctx.invocation.tolerance + "'");
    arguments.tolerance = *value;
    if (ctx.invocation.wait) {
        // A wait outside 1 to kMaxWaitSeconds ends the command as a usage error; the default stays
        // only when --wait is absent.
        const auto wait = CliArgument(ctx, "--wait", *ctx.invocation.wait, 1, kMaxWaitSeconds);
        if (!wait)
            return kCliUsage;
        arguments.waitSeconds = *wait;
    }
    return kCliOk;
}

// The step's instruction: the load to put on, or the scale to empty.
std::string StepText(const CheckRecord& record, const CTestWeightCheck& check) {
    // The nominal comes from the reading of the current step, so StepIndex must be below the
    // number of readings; the shown numbers start at 1.
    const CheckReadingTexts texts = TextsOf(check.Readings()[check.StepIndex()], record.tolerance);
    const std::string what = check.Nominal() == 0.0
                                 ? LoadString(str::kCheckEmptyScale)
                                 : LoadStringWith(str::kCheckPutLoad, {texts.nominal, record.unit});
    return LoadStringWith(str::kCheckStepOf, {std::to_string(check.StepIndex() + 1),
                                              std::to_string(check.StepCount()), what});
}

// Writes the record to the file named by --csv; false when it cannot be written (reported).
bool WriteCsv(CliContext& ctx, const std::string& csv) {
    // Without --csv there is nothing to write, which counts as success.
    if (!ctx.invocation.csv)
        return true;
    // Opened in binary so the CSV keeps the line ends CheckCsv gives it; trunc replaces an older
    // file. The flush is tested so a failed write is reported here, not lost when the stream
    // closes.
    std::ofstream file(*ctx.invocation.csv, std::ios::binary | std::ios::trunc);
    if (!file || !(file << csv) || !file.flush()) {
        ctx.comm->GetPrompter().ShowError(
            kNoOwner, LoadStringWith(str::kCheckNotWritten, {*ctx.invocation.csv}));
        return false;
    }
    return true;
}

int RunCheck(CliContext& ctx) {
    CSerialComm& comm = *ctx.comm;
    Prompter& prompter = comm.GetPrompter();
    Clock& clock = ctx.services.clock;
    const CliArguments& arguments = ctx.arguments;
    const int address = ctx.arguments.address;

    CheckRecord record;
    LiveFamilyRule rule{};
    // The record's instrument fields and the live rule come from the scale. Without them no step
    // could be read, so the check stops before asking anything.
    if (!ReadCheckInstrument(comm, address, record, rule)) {
        prompter.ShowError(kNoOwner, LoadStringWith(str::kCheckNoScale, {std::to_string(address)}));
        return kCliFailed;
    }
    record.dateTime = LocalTimeText(std::time(nullptr), kCheckTimeFormat);
    record.tolerance = {arguments.tolerance, arguments.toleranceInDivisions};
    // The step list is built from the loads with the stable rule that the instrument read put in
    // the record.
    CTestWeightCheck check(arguments.loads, record.stableRule);

    bool complete = true;
    while (!check.Done()) {
        const PromptAnswer answer = prompter.Ask(
            {kNoOwner, StepText(record, check) + "\n" + LoadString(str::kCheckReadyQuestion),
             PromptIcon::Question, PromptButtons::YesNo});
        // Any answer but Yes ends the check as incomplete; the readings taken so far are still
        // written below.
        if (answer != PromptAnswer::Yes) {
            complete = false;
            break;
        }
        // The limit is counted from the answer, per step; 30 seconds adds 30,000,000 microseconds
        // to the clock.
        const std::int64_t deadline =
            clock.NowMicros() + std::int64_t{arguments.waitSeconds} * 1'000'000;
        bool taken = false;
        while (!taken) {
            // Feed is tried before the deadline test, so even a step past its limit gets one read.
            // The sleep comes last, so a stable first read takes the step without waiting.
            taken = check.Feed(CheckSampleOf(ReadLiveBlock(comm, address, kCheckBlockCount), rule));
            if (taken)
                break;
            if (clock.NowMicros() >= deadline) {
                prompter.ShowError(
                    kNoOwner,
                    LoadStringWith(str::kCheckNotStable, {std::to_string(arguments.waitSeconds),
                                                          std::to_string(check.StepIndex() + 1)}));
                break;
            }
            clock.SleepMs(kCheckPollMs);
        }
        if (!taken) {
            complete = false;
            break;
        }
        // Moves to the next step only after a reading was taken, so Done is reached only when
        // every step has one.
        check.Next();
    }
    // The record is written whether the run was complete or not, so a stopped check still shows
    // the readings it took.
    record.asFound = check.Readings();
    const std::string csv = CheckCsv(record);
    ctx.out << csv;
    ctx.out.flush();
    // A failed file or an incomplete run fails the command even though the CSV already went to
    // standard output. Only a complete run is judged against the tolerance.
    if (!WriteCsv(ctx, csv) || !complete)
        return kCliFailed;
    return RunPasses(record.asFound, record.tolerance) ? kCliOk : kCliFailed;
}

} // namespace

// The check's one entry in the command table: CheckCheck fills ctx.arguments and RunCheck runs
// with them.
std::vector<CliCommand> CheckCliCommands() {
    return {
        {"check", "check ADDR --load M... --tolerance D [--csv FILE] [--wait S]",
         "check a scale with test weights",
         "Checks the scale at ADDR (1-247) with test weights: the empty scale, each\n"
         "--load M (a mass in the instrument's unit; one to ten, --load given again or\n"
         "the masses separated by commas), then the empty scale again. Each step asks on\n"
         "the terminal for its load to be put on (--yes answers at once), then reads the\n"
         "scale every 200 ms and takes the reading when it is stable: the motion bit\n"
         "clear and the last 5 values within 2 divisions. A step that is not stable\n"
         "within --wait seconds (1-3600, default 30) ends the check. --tolerance D is in\n"
         "display divisions (\"2\" or \"2d\"), or in the unit with a u (\"0.5u\"). The\n"
         "record goes to standard output as CSV, one line per step, and to FILE with\n"
         "--csv. The status is 0 when every step is within the tolerance.\n",
         1, 1, true, false, CheckCheck, RunCheck, true, kCliFailed, kCliTestWeights},
    };
}

} // namespace pondix

/*
 * Drives the main list's polling: RebuildList lays out one row per selected address, and each Tick
 * reads visible rows in a background request on the line. Continue copies the due rows and what
 * records_ knows of them, RunTick polls on the line without touching the list, and ShowRun applies
 * the result, carrying scanRow_, budget_ and random_ forward so a tick cut short resumes where it
 * stopped. A tick ends through EndTick or Cancel before another is accepted.
 */
#include "instrument/instr_list_polling.h"

#include "comm/serial_comm.h"
#include "instrument/instrument_types.h"
#include "instrument/live_block.h"

#include <algorithm>

namespace pondix {
namespace {

// Offsets into the polled block.
constexpr int kTypeCodeOffset = reg::Offset(reg::kType);
constexpr int kStatusOffset = reg::Offset(reg::kStatus);
// The value column's minimum width.
constexpr int kValueWidth = 8;

// Every text the list is built with starts with two blanks, to keep it off the icon and the
// column borders.
const std::string kIndent = "  ";

struct BudgetRow {
    int baudRate;
    int polls;
};
// A rate missing here falls to one poll per tick; at 9600 baud four successful polls, or two
// failed ones, spend the tick.
constexpr std::array<BudgetRow, 10> kBudgets{{{300, 1},
                                              {600, 1},
                                              {1200, 1},
                                              {2400, 1},
                                              {4800, 2},
                                              {9600, 4},
                                              {19200, 6},
                                              {38400, 8},
                                              {57600, 8},
                                              {115200, 8}}};

} // namespace

void RebuildList(InstrListRows& rows, const InstrRecords& records) {
    rows.RemoveAllRows();
    for (int address = kFirstAddress; address <= kLastAddress; ++address) {
        const auto& record = records[static_cast<std::size_t>(address)];
        if (record.selected == 0)
            continue;
        // An address not yet identified gets an empty name; the row is still listed so polling can
        // fill it in.
        const std::string name = record.typeIndex == kTypeUnknown ? "" : TypeName(record.typeIndex);
        rows.AppendRow(address, ListImageOf(record.typeIndex), kIndent + name,
                       kIndent + std::to_string(address), kIndent);
    }
}

int PollBudgetForBaud(int baudRate) {
    for (const auto& row : kBudgets)
        if (row.baudRate == baudRate)
            return row.polls;
    // The line parameters only yield the rates of the table; an unknown rate is polled gently.
    return 1;
}

std::string ValueText(const std::uint16_t* registers, bool valueShown) {
    if (!valueShown)
        return "";
    // A nonzero status register shows dashes instead of a weight; otherwise the kPollRegisterCount
    // registers are wrapped as a successfully read live block for DisplayedWeightOf.
    if (registers[kStatusOffset] != 0)
        return kNoValueText;
    LiveBlock block;
    block.readOk = true;
    block.registers.assign(registers, registers + kPollRegisterCount);
    const DisplayedWeight weight = DisplayedWeightOf(block, kValueWidth);
    return weight.valid ? weight.text : kNoValueText;
}

InstrListPoller::InstrListPoller(CSerialComm& comm, InstrRecords& records, InstrListRows& rows)
    : comm_(comm), records_(records), rows_(rows), requests_(comm) {}

void InstrListPoller::Tick(std::function<void()> finished) {
    // A tick already under way swallows the call, and its own finished callback is the one kept.
    if (ticking_)
        return;
    ticking_ = true;
    finished_ = std::move(finished);
    // Mixing the clock with a counter that grows every tick gives a different seed even when two
    // ticks read the same microsecond.
    random_.seed(static_cast<std::uint32_t>(comm_.GetClock().NowMicros()) ^ ++seed_);
    budget_ = PollBudgetForBaud(comm_.GetBaudRate());
    Continue();
}

void InstrListPoller::Cancel() {
    requests_.Drop();
    ticking_ = false;
    finished_ = nullptr;
}

void InstrListPoller::EndTick() {
    ticking_ = false;
    // finished_ is emptied before the call and ticking_ is already false, so the callback may
    // start the next Tick itself.
    if (auto finished = std::move(finished_)) {
        finished_ = nullptr;
        finished();
    }
}

void InstrListPoller::Continue() {
    // The rows the tick may still come to: from the one after the last polled, and not above the
    // top of the visible part, to the end of the visible part or of the list.
    const int top = rows_.TopRow();
    const int lastVisible = top + rows_.RowsPerPage();
    std::vector<DueRow> due;
    // With top 0, five rows per page and scanRow_ -1, rows 0 to 5 are due; after a run that
    // stopped at row 3, only rows 4 and 5 remain.
    for (int row = std::max(scanRow_ + 1, top); row < rows_.RowCount() && row <= lastVisible;
         ++row) {
        DueRow entry;
        entry.row = row;
        entry.address = rows_.AddressOfRow(row);
        if (entry.address >= kFirstAddress && entry.address <= kLastAddress) {
            const auto& record = records_[static_cast<std::size_t>(entry.address)];
            entry.noAnswer = record.noAnswer;
            entry.skipCount = record.skipCount;
        }
        due.push_back(entry);
    }
    TickRun start;
    start.scanRow = scanRow_;
    start.budget = budget_;
    start.random = random_;
    // The step runs on the line with copies only; the reply lambda applies the run and either ends
    // the tick or queues another request from where it stopped.
    requests_.RequestSteps<TickRun>(
        [due = std::move(due), start](CSerialComm& comm,
                                      const LineRequester::MayGoOn& mayGoOn) mutable {
            return RunTick(comm, std::move(due), std::move(start), mayGoOn);
        },
        [this](TickRun run) {
            ShowRun(run);
            if (run.over)
                EndTick();
            else
                Continue();
        });
}

InstrListPoller::TickRun InstrListPoller::RunTick(CSerialComm& comm, std::vector<DueRow> due,
                                                  TickRun run,
                                                  const std::function<bool()>& mayGoOn) {
    const int timeoutMs = comm.PollTimeout();
    bool polledAny = false;
    auto next = due.begin();
    while (run.budget > 0) {
        if (next == due.end()) {
            // Every due row was reached, so the next tick starts from the top again.
            run.scanRow = -1;
            break;
        }
        if (polledAny && !mayGoOn())
            return run; // the rest of the tick comes after what waits
        DueRow& row = *next++;
        run.scanRow = row.row;
        if (row.address < kFirstAddress || row.address > kLastAddress)
            continue;
        TickStep step;
        step.row = row.row;
        step.address = row.address;
        step.skipCount = row.skipCount;
        int retries = 1;
        // A silent address is only counted up, free of budget, until its skip count reaches
        // kSkipLimit; then it is polled once without retries and its count restarts at 0 to 6, so
        // it next waits 3 to 9 visits. A reset record starts at the limit and is polled on its
        // first visit.
        if (row.noAnswer != 0) {
            if (++step.skipCount < kSkipLimit) {
                run.steps.push_back(step);
                continue;
            }
            step.skipCount = static_cast<std::int32_t>(run.random() % 7);
            retries = 0;
        }
        step.polled = true;
        step.poll.result =
            comm.ReadRegisters(row.address, kPollFirstRegister, kPollRegisterCount,
                               Exchange::Silent(retries, timeoutMs), step.poll.registers.data());
        step.polledAt = std::chrono::system_clock::now();
        polledAny = true;
        // A failed poll costs double.
        run.budget -= step.poll.result == kModbusOk ? 1 : 2;
        run.steps.push_back(step);
    }
    run.over = true;
    return run;
}

void InstrListPoller::ShowRun(const TickRun& run) {
    for (const TickStep& step : run.steps) {
        auto& record = records_[static_cast<std::size_t>(step.address)];
        // Skip counts are written back for every step, skipped or polled, so silent addresses keep
        // counting across ticks.
        record.skipCount = step.skipCount;
        if (!step.polled)
            continue;
        ShowPoll(step.row, record, step.poll);
        if (observer_)
            observer_(step.address, step.poll.result, step.poll.registers.data(), step.polledAt);
    }
    scanRow_ = run.scanRow;
    budget_ = run.budget;
    random_ = run.random;
}

void InstrListPoller::ShowPoll(int row, CInstrToView& record, const PollResult& poll) {
    const ModbusResult result = poll.result;
    const PollRegisters& registers = poll.registers;
    // A failed poll is given type index 0; the row goes silent whenever the index is kTypeUnknown.
    const int typeIndex = result == kModbusOk ? TypeIndex(registers[kTypeCodeOffset]) : 0;
    if (typeIndex == kTypeUnknown) {
        MarkSilent(row, record);
        return;
    }
    record.noAnswer = 0;
    // Name and image are rewritten only when the type changes, and the value only when its text
    // differs, so an unchanged row is left alone.
    if (typeIndex != record.typeIndex) {
        record.valueShown = ShowsValue(typeIndex) ? 1 : 0;
        record.typeIndex = typeIndex;
        rows_.SetText(row, kColumnInstrument, kIndent + TypeName(typeIndex));
        rows_.SetImage(row, ListImageOf(typeIndex));
    }
    const std::string value = ValueText(registers.data(), record.valueShown != 0);
    if (rows_.Text(row, kColumnValue) != value)
        rows_.SetText(row, kColumnValue, value);
}

void InstrListPoller::MarkSilent(int row, CInstrToView& record) {
    // An already silent row returns at once, so repeated failures do not rewrite it; the skip
    // count is left for RunTick to manage.
    if (record.noAnswer != 0)
        return;
    record.noAnswer = 1;
    record.typeIndex = kTypeUnknown;
    record.valueShown = 0;
    rows_.SetText(row, kColumnInstrument, "");
    rows_.SetImage(row, kImageNone);
    rows_.SetText(row, kColumnValue, "");
}

} // namespace pondix

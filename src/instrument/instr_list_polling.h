#pragma once
// The live part of the main list: which rows exist, and the polling tick that reads the visible
// instruments a few at a time and keeps their names, images and weights up to date.
#include "instrument/instr_to_view_record.h"
#include "instrument/registers.h"

#include "comm/line_requester.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace pondix {

class CSerialComm;

enum ListColumn : int { kColumnInstrument = 0, kColumnAddress = 1, kColumnValue = 2 };

// Shown instead of a weight that cannot be shown.
inline constexpr const char* kNoValueText = "---------";

// The list as the polling sees it; the view implements it over its list control.
class InstrListRows {
public:
    virtual ~InstrListRows() = default;
    virtual int RowCount() const = 0;
    // The first visible row and how many rows fit the visible part.
    virtual int TopRow() const = 0;
    virtual int RowsPerPage() const = 0;
    virtual int AddressOfRow(int row) const = 0;
    virtual std::string Text(int row, int column) const = 0;
    virtual void SetText(int row, int column, const std::string& text) = 0;
    virtual void SetImage(int row, int image) = 0;
    virtual void RemoveAllRows() = 0;
    // Appends a row that carries the address as its item data.
    virtual void AppendRow(int address, int image, const std::string& instrument,
                           const std::string& address_text, const std::string& value) = 0;
};

// Deletes every row and appends one per selected address, in ascending order.
void RebuildList(InstrListRows& rows, const InstrRecords& records);

// Polls allowed per tick at a baud rate.
int PollBudgetForBaud(int baudRate);

// The registers read per poll, from the start of the live block.
inline constexpr int kPollFirstRegister = reg::kLiveBlock;
inline constexpr int kPollRegisterCount = reg::kListPollCount;

// The value column's text for the 17 polled registers.
std::string ValueText(const std::uint16_t* registers, bool valueShown);

class InstrListPoller {
public:
    InstrListPoller(CSerialComm& comm, InstrRecords& records, InstrListRows& rows);

    // One tick of the list's timer: polls up to the baud rate's budget of visible rows, a failed
    // poll costing double, one after the other. The tick's polls are one background request,
    // shown together when it is over; it ends early, and goes on with a request of its own, when
    // something started by hand waits for the line. finished runs when the tick is over (at once
    // when the line has no thread of its own).
    void Tick(std::function<void()> finished = {});
    // Ends the tick under way: the result of its poll on the line is not shown, and finished is
    // not called.
    void Cancel();
    bool Ticking() const { return ticking_; }
    // The next tick starts again at the top row.
    void RestartScan() { scanRow_ = -1; }
    int ScanRow() const { return scanRow_; }

    // Told of every poll's result once the row shows it: the address, the master's result, the
    // polled registers (valid when the result is kModbusOk) and when the poll was made.
    using PollObserver =
        std::function<void(int address, ModbusResult result, const std::uint16_t* registers,
                           std::chrono::system_clock::time_point polledAt)>;
    void SetPollObserver(PollObserver observer) { observer_ = std::move(observer); }

private:
    using PollRegisters = std::array<std::uint16_t, kPollRegisterCount>;
    struct PollResult {
        ModbusResult result = kNoResponse;
        PollRegisters registers{};
    };
    // A visible row still due in this tick, with what the list knows of its address.
    struct DueRow {
        int row = 0;
        int address = 0;
        std::int32_t noAnswer = 0;
        std::int32_t skipCount = 0;
    };
    // A row the tick came to: skipped (a silent address not due yet) or polled.
    struct TickStep {
        int row = 0;
        int address = 0;
        std::int32_t skipCount = 0;
        bool polled = false;
        PollResult poll;
        std::chrono::system_clock::time_point polledAt;
    };
    // What a run of the tick on the line did, and where the tick stands after it.
    struct TickRun {
        std::vector<TickStep> steps;
        int scanRow = -1;
        int budget = 0;
        std::minstd_rand random;
        bool over = false;
    };

    // Polls the rows due, or ends the tick when the budget is spent or the rows are done.
    void Continue();
    // The tick's polls from the rows due, as far as the budget and mayGoOn allow; runs on the line.
    static TickRun RunTick(CSerialComm& comm, std::vector<DueRow> due, TickRun run,
                           const std::function<bool()>& mayGoOn);
    void ShowRun(const TickRun& run);
    void EndTick();
    // Shows what a poll gave on its row: name, picture and value, or a silent row.
    void ShowPoll(int row, CInstrToView& record, const PollResult& poll);
    void MarkSilent(int row, CInstrToView& record);
    CSerialComm& comm_;
    InstrRecords& records_;
    InstrListRows& rows_;
    LineRequester requests_;
    int scanRow_ = -1;
    std::uint32_t seed_ = 0;
    // The tick under way.
    bool ticking_ = false;
    int budget_ = 0;
    std::minstd_rand random_;
    std::function<void()> finished_;
    PollObserver observer_;
};

} // namespace pondix

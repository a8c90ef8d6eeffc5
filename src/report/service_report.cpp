/*
 * Runs the service report as a stepped procedure: Step moves through Folder, Ask, Backup, Write
 * and Done, asking one address per Ask step. Each Ask step fills report_ with one row per
 * answering instrument or per run of silent addresses. An answering instrument of a family with a
 * set-up switches phase_ to Backup, so the next step backs it up into the folder before asking
 * resumes. From the Ask phase on, a Capture sits in the master's traffic listener chain;
 * WriteReport copies its statistics and lines, restores the previous listener and writes the page,
 * and OnStop reaches the same writing early.
 */
#include "report/service_report.h"

#include "comm/serial_comm.h"
#include "comm/text_arguments.h"
#include "files/backup.h"
#include "files/setup_file.h"
#include "instrument/instr_to_view_record.h"
#include "instrument/instrument_types.h"
#include "instrument/live_block.h"
#include "instrument/register_formats.h"
#include "instrument/registers.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "upgrade/program_info.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace pondix {
namespace {

constexpr int kLineTextId = 62506;     // "%1, additional receive timeout %2 ms"
constexpr int kBackupFailedId = 62519; // "Backup failed"
constexpr int kMessageId = 62521;      // "Reading the instruments ..., please wait !"
constexpr int kAddressFieldId = 62522; // "Address:"
constexpr int kFoundFieldId = 62523;   // "Instruments found:"
constexpr int kNotEmptyId = 62524;     // "The folder %1 is not empty. ..."
constexpr int kCannotMakeId = 62525;   // "The folder %1 cannot be made: %2"
constexpr int kCannotWriteId = 62526;  // "%1 cannot be written."
constexpr int kSettingTextId = 62105;  // "%1 baud, parity %2"
constexpr int kParityNoneId = 62106;   // then even, odd
constexpr int kAddressControl = 1001;  // the procedure's fields
constexpr int kFoundControl = 1002;

// The identification read first: type, two registers, serial number high and low.
constexpr int kHeadCount = reg::Offset(reg::kSerialLow) + 1;
// An instrument's retries for what the report reads of it once it has answered.
constexpr int kReadRetries = 2;

std::string ResultText(ModbusResult result) {
    return ResultCodeText(result);
}

// The program information block at first: its description, or empty when the instrument has
// none there (or it does not decode).
std::string ProgramText(CSerialComm& comm, int address, int first, bool application) {
    std::uint16_t registers[kProgramInfoRegisters] = {};
    // Returns empty both when the read fails, after kReadRetries retries, and when ParseRegisters
    // yields 0; the row's cell then stays blank instead of showing an error.
    if (comm.ReadRegisters(address, first, kProgramInfoRegisters, Exchange::Silent(kReadRetries),
                           registers) != kModbusOk)
        return {};
    CInstrPrgInfo info;
    if (info.ParseRegisters(registers, kProgramInfoRegisters, application) == 0)
        return {};
    return ProgramDescription(info, application);
}

} // namespace

// The run's own capture, passing every event on to the listener the master had before, so that
// the traffic window and the command line's trace go on seeing the line.
class CServiceReport::Capture : public TrafficCapture {
public:
    // Keeps kReportTrafficLines lines for the report's last section; next may be null when the
    // master had no listener before the run.
    Capture(Clock& clock, TrafficListener* next)
        : TrafficCapture(clock, kReportTrafficLines), next_(next) {}
    TrafficListener* Next() const { return next_; }

    // Each event goes to the capture first and then to the previous listener, so both see the same
    // events in the same order.
    void FrameSent(const std::uint8_t* bytes, std::size_t count) override {
        TrafficCapture::FrameSent(bytes, count);
        if (next_ != nullptr)
            next_->FrameSent(bytes, count);
    }
    void EchoReceived(const std::uint8_t* bytes, std::size_t count) override {
        TrafficCapture::EchoReceived(bytes, count);
        if (next_ != nullptr)
            next_->EchoReceived(bytes, count);
    }
    void FrameReceived(const std::uint8_t* bytes, std::size_t count) override {
        TrafficCapture::FrameReceived(bytes, count);
        if (next_ != nullptr)
            next_->FrameReceived(bytes, count);
    }
    void AttemptEnded(const AttemptEnd& end) override {
        TrafficCapture::AttemptEnded(end);
        if (next_ != nullptr)
            next_->AttemptEnded(end);
    }
    void TransactionEnded(ModbusResult result, int attempts) override {
        TrafficCapture::TransactionEnded(result, attempts);
        if (next_ != nullptr)
            next_->TransactionEnded(result, attempts);
    }

private:
    TrafficListener* next_;
};

std::string ReportBackupFileName(int typeIndex, int address, const std::string& serialNumber) {
    std::string name;
    // The whole joined text is filtered, so a blank or slash in the type name or serial number is
    // dropped too: type "ORV 3", address 1 and serial "120/0101" give "ORV3_1_1200101" before the
    // extension.
    for (const char c : TypeName(typeIndex) + "_" + std::to_string(address) + "_" + serialNumber) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')
            name.push_back(c);
    }
    // The extension is added after the filter, so its dot is kept; it comes from the string table
    // entry for the type's set-up file.
    return name + "." + LoadString(SetUpFileExtensionId(typeIndex));
}

std::string ReportLineParameters(int baudRate, char parity, unsigned additionalTimeoutMs) {
    // Any parity letter other than 'E' or 'O' counts as none; the offset picks the string ids that
    // follow kParityNoneId, so 'O' uses kParityNoneId + 2.
    const int parityOffset = parity == 'E' ? 1 : parity == 'O' ? 2 : 0;
    const std::string setting = LoadStringWith(
        kSettingTextId, {std::to_string(baudRate), LoadString(kParityNoneId + parityOffset)});
    return LoadStringWith(kLineTextId, {setting, std::to_string(additionalTimeoutMs)});
}

CServiceReport::CServiceReport(CSerialComm& comm, ServiceReportInput input)
    : comm_(comm), input_(std::move(input)) {
    // The header fields are copied once, here, from the input and the line set-up current at
    // construction, so a later change of the set-up does not show in the report.
    report_.programVersion = input_.programVersion;
    report_.time = input_.time;
    const CCommSetup& setup = comm_.Setup();
    report_.port = setup.PortName();
    report_.lineParameters =
        ReportLineParameters(setup.BaudRate(), setup.ParityLetter(), setup.AdditionalTimeoutMs());
}

CServiceReport::~CServiceReport() {
    // Does nothing when WriteReport already ran or the capture was never installed, since
    // ReleaseTraffic returns while listening_ is false.
    ReleaseTraffic();
}

std::string CServiceReport::Caption() const {
    return LoadString(str::kServiceReportTitle);
}

std::string CServiceReport::Message() const {
    return LoadString(kMessageId);
}

std::vector<ProcedureField> CServiceReport::Fields() const {
    return {{LoadString(kAddressFieldId), kAddressControl},
            {LoadString(kFoundFieldId), kFoundControl}};
}

std::vector<std::string> CServiceReport::FieldTexts() const {
    // Past the last address the address field is empty, while the found count keeps its final
    // value.
    const std::string address =
        next_ < input_.addresses.size() ? std::to_string(input_.addresses[next_]) : std::string();
    return {address, std::to_string(found_)};
}

int CServiceReport::BarRange() const {
    return static_cast<int>(input_.addresses.size());
}

int CServiceReport::BarPosition() const {
    // Runs from 0 to the number of addresses, so the bar is full once every address was asked,
    // even while a last backup or the writing is still to come.
    return static_cast<int>(next_);
}

std::string CServiceReport::HtmlPath() const {
    return (std::filesystem::path(input_.folder) / kReportHtmlName).string();
}

std::string CServiceReport::PdfPath() const {
    return (std::filesystem::path(input_.folder) / kReportPdfName).string();
}

void CServiceReport::ShowError(const std::string& text) {
    comm_.GetPrompter().ShowError(kNoOwner, text);
}

bool CServiceReport::PrepareFolder() {
    const std::filesystem::path folder = input_.folder;
    // The error_code overloads keep the filesystem calls from throwing; each failure becomes a
    // message and a false return instead.
    std::error_code error;
    // Whatever is in a folder already stays as it is: the report only goes into an empty one.
    if (std::filesystem::exists(folder, error) && std::filesystem::is_directory(folder, error) &&
        !std::filesystem::is_empty(folder, error)) {
        ShowError(LoadStringWith(kNotEmptyId, {input_.folder}));
        return false;
    }
    // create_directories reports no error for a folder that already exists (and is empty here), so
    // the check below decides; a path naming an existing file fails is_directory and, when no
    // error code was set, gets the text of ENOTDIR.
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        ShowError(LoadStringWith(
            kCannotMakeId,
            {input_.folder, error ? error.message() : std::generic_category().message(ENOTDIR)}));
        return false;
    }
    return true;
}

void CServiceReport::AskAddress(int address) {
    std::uint16_t head[kHeadCount] = {};
    // Reads kType through kSerialLow in one request with no retries and the poll timeout, so a
    // silent address costs a single timeout; an instrument that answers gets kReadRetries for its
    // later reads.
    const ModbusResult probe = comm_.ReadRegisters(address, reg::kType, kHeadCount,
                                                   Exchange::Silent(0, comm_.PollTimeout()), head);
    if (probe != kModbusOk) {
        // A run of silent addresses with the same reason is one row.
        const std::string problem = ResultText(probe);
        if (!report_.rows.empty()) {
            ServiceReportRow& last = report_.rows.back();
            // Example: addresses 5, 6 and 7 time out with the same text, so 6 and 7 only move
            // lastAddress and the page shows one row "5-7"; an answering address or a different
            // reason between them starts a new row.
            if (!last.answered && last.lastAddress + 1 == address && last.problem == problem) {
                last.lastAddress = address;
                return;
            }
        }
        ServiceReportRow row;
        row.address = address;
        row.lastAddress = address;
        row.problem = problem;
        report_.rows.push_back(std::move(row));
        return;
    }
    ++found_;
    ServiceReportRow row;
    row.address = address;
    row.lastAddress = address;
    row.answered = true;
    // head[0] is the type register, as the read starts at kType.
    const int typeIndex = TypeIndex(head[0]);
    row.typeName = TypeName(typeIndex);
    row.serialNumber =
        SerialNumberText(head[reg::Offset(reg::kSerialHigh)], head[reg::Offset(reg::kSerialLow)]);
    const LiveBlock block = ReadLiveBlock(comm_, address, reg::kListPollCount);
    // A failed live block keeps the identification but leaves state, status and weights blank,
    // with a no-response problem on the row.
    if (block.readOk) {
        row.stateText = pondix::StateText(block.At(reg::kState));
        row.statusText = pondix::StatusText(block.At(reg::kStatus));
        if (ShowsValue(typeIndex)) {
            row.gross = ScaledText(block, reg::kGross);
            row.net = ScaledText(block, reg::kNet);
        }
    } else {
        row.problem = ResultText(kNoResponse);
    }
    if (FamilyOf(typeIndex) == Family::Miv) {
        std::uint16_t name[reg::miv::kNameRegisters] = {};
        if (comm_.ReadRegisters(address, reg::miv::kName, reg::miv::kNameRegisters,
                                Exchange::Silent(kReadRetries), name) == kModbusOk)
            row.name = UnpackText(name, reg::miv::kNameRegisters);
        // The register pads the name with blanks.
        row.name.erase(row.name.find_last_not_of(' ') + 1);
    }
    row.application = ProgramText(comm_, address, reg::kProgramInfo, true);
    row.bootLoader = ProgramText(comm_, address, reg::kBootLoaderInfo, false);
    report_.rows.push_back(std::move(row));
    // The families with a set-up are backed up in the next step.
    const Family family = FamilyOf(typeIndex);
    if (family == Family::Orv || family == Family::Miv || family == Family::Zun) {
        // The row is kept by index for the Backup step; setting phase_ here is what stops Step
        // from moving on to Write after this address.
        pendingRow_ = report_.rows.size() - 1;
        pendingType_ = typeIndex;
        phase_ = Phase::Backup;
    }
}

void CServiceReport::BackUpPending() {
    // pendingRow_ and pendingType_ are set by AskAddress just before phase_ becomes Backup, which
    // is the only way this method is reached.
    ServiceReportRow& row = report_.rows[pendingRow_];
    const std::string name = ReportBackupFileName(pendingType_, row.address, row.serialNumber);
    const std::string path = (std::filesystem::path(input_.folder) / name).string();
    CSetUpFile file(comm_.GetPrompter());
    file.SetFileName(path);
    // The backup goes straight into the report's folder under the filtered name, with the user
    // info proposed for the type, the address and the report's time.
    const BackupOutcome outcome =
        RunBackup(comm_, file, pendingType_, row.address,
                  ProposedUserInfo(pendingType_, row.address, input_.time), kNoOwner);
    if (outcome == BackupOutcome::Done) {
        row.backupFile = name;
    } else {
        std::error_code error;
        std::filesystem::remove(path, error); // a file cut short is no backup
        // A failed backup is appended to any earlier problem, so a row that also lost its live
        // block shows both texts joined by "; ".
        row.problem += (row.problem.empty() ? "" : "; ") + LoadString(kBackupFailedId);
    }
}

bool CServiceReport::WriteReport() {
    // The statistics and lines must be copied before ReleaseTraffic unhooks the capture; capture_
    // is only set once the folder is ready.
    if (capture_) {
        report_.traffic = capture_->Addresses();
        std::uint64_t next = 0;
        report_.trafficLines = capture_->LinesFrom(0, next);
    }
    ReleaseTraffic();
    html_ = ServiceReportHtml(report_);
    const std::string htmlPath = HtmlPath();
    {
        // Binary mode keeps the page's line feeds as written; closing before the check makes a
        // failed final flush count as a write error too.
        std::ofstream out(htmlPath, std::ios::binary | std::ios::trunc);
        out << html_;
        out.close();
        if (!out) {
            ShowError(LoadStringWith(kCannotWriteId, {htmlPath}));
            return false;
        }
    }
    // Without a writer only report.html is written; a writer that returns false fails the run,
    // though report.html stays in the folder.
    if (input_.writePdf && !input_.writePdf(html_, PdfPath())) {
        ShowError(LoadStringWith(kCannotWriteId, {PdfPath()}));
        return false;
    }
    return true;
}

void CServiceReport::ReleaseTraffic() {
    if (!listening_)
        return;
    listening_ = false;
    // Restores the previous listener only while the capture is still the installed one; a listener
    // set by someone else since then stays. Clearing listening_ first makes a second call do
    // nothing.
    if (comm_.GetTrafficListener() == capture_.get())
        comm_.SetTrafficListener(capture_->Next());
}

StepResult CServiceReport::Step() {
    switch (phase_) {
    case Phase::Folder:
        if (!PrepareFolder()) {
            phase_ = Phase::Done;
            return StepResult::Fail();
        }
        // Installed only after the folder is ready and chained to whatever listener the master has
        // now, so the counts begin with the run's first question.
        capture_ = std::make_unique<Capture>(comm_.GetClock(), comm_.GetTrafficListener());
        comm_.SetTrafficListener(capture_.get());
        listening_ = true;
        phase_ = Phase::Ask;
        return StepResult::Next();
    case Phase::Ask:
        if (next_ < input_.addresses.size()) {
            AskAddress(input_.addresses[next_]);
            ++next_;
        }
        // AskAddress may have switched to Backup, which must not be overwritten; an empty address
        // list reaches Write on the first Ask step.
        if (phase_ == Phase::Ask && next_ >= input_.addresses.size())
            phase_ = Phase::Write;
        return StepResult::Next();
    case Phase::Backup:
        BackUpPending();
        // After a backup asking resumes if addresses remain; the last instrument's backup leads
        // straight to Write.
        phase_ = next_ < input_.addresses.size() ? Phase::Ask : Phase::Write;
        return StepResult::Next();
    case Phase::Write:
        phase_ = Phase::Done;
        // Done is set before writing, so a stop after a failed write does not try to write again.
        return WriteReport() ? StepResult::Finished() : StepResult::Fail();
    case Phase::Done:
        break;
    }
    return StepResult::Finished();
}

void CServiceReport::OnStop() {
    // Before the folder is ready there is nowhere to write, and at Done the report was already
    // written or the run failed.
    if (phase_ == Phase::Folder || phase_ == Phase::Done)
        return;
    // A stop during the last Backup step, with every address asked, is not marked as stopped; that
    // pending backup is then not made.
    report_.stopped = next_ < input_.addresses.size();
    phase_ = Phase::Done;
    (void)WriteReport();
}

} // namespace pondix

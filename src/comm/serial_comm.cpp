/*
 * Acts as the Modbus master: it opens the line named by the setup and frames each request as RTU
 * or MBAP. It sends the request and reads the reply in two reads, retrying and, for interactive
 * exchanges, asking Retry/Cancel, then decodes registers and floats from the reply. Every touch of
 * the line goes through OnLine, which moves the work onto the line's thread when there is one, so
 * the open state, framing and timing fields set while opening change only there. A line that
 * closes under an open port is marked lost, and the next exchange reopens it at most once per
 * interval. Results map to texts for the error boxes.
 */
#include "comm/serial_comm.h"

#include "comm/line_queue.h"
#include "comm/modbus_crc.h"
#include "comm/port_access.h"
#include "comm/register_words.h"
#include "comm/traffic_listener.h"
#include "platform/network_port.h"
#include "resources/string_table.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace pondix {

namespace {

// TimingForBaud looks rows up by exact baud rate. A rate not listed takes the 9600 row with no
// response allowance.
constexpr BaudTiming kBaudTimings[] = {
    {300, 160, 50, 200}, {600, 80, 25, 100}, {1200, 40, 14, 50}, {2400, 20, 7, 30},
    {4800, 10, 4, 15},   {9600, 5, 2, 7},    {19200, 3, 1, 4},   {38400, 2, 1, 3},
    {57600, 1, 1, 2},    {115200, 1, 1, 2},
};

struct ResultTextId {
    ModbusResult result;
    int stringId;
};
// ResultText looks a result up here. A result not listed is shown with kUnknownResultText.
constexpr ResultTextId kResultTexts[] = {
    {kNoPort, 10000},
    {kTransmitError, 10001},
    {kReceiveError, 10002},
    {kNoResponse, 10003},
    {kChecksumError, 10004},
    {kIllegalTransmitData, 10007},
    {kExceptionIllegalFunction, 10020},
    {kExceptionIllegalDataAddress, 10021},
    {kExceptionIllegalDataValue, 10022},
    {kExceptionSlaveFailure, 10023},
    {kExceptionAcknowledge, 10024},
    {kExceptionSlaveBusy, 10025},
    {kExceptionNegativeAcknowledge, 10026},
    {kExceptionMemoryParity, 10027},
    {kExceptionOther, 10028},
};
constexpr int kCommErrorTitleId = 10030;
constexpr int kCannotOpenPortId = 10005;
constexpr int kCannotInitPortId = 10006;
constexpr int kNoPortChosenId = 60000;
constexpr const char* kUnknownResultText = "??????";

// Exception codes 1-8 of a reply, in order; any other code is kExceptionOther.
constexpr ModbusResult kExceptionResults[] = {
    kExceptionIllegalFunction,     kExceptionIllegalDataAddress, kExceptionIllegalDataValue,
    kExceptionSlaveFailure,        kExceptionAcknowledge,        kExceptionSlaveBusy,
    kExceptionNegativeAcknowledge, kExceptionMemoryParity,
};

constexpr std::uint8_t kReadHoldingRegisters = 3;
constexpr std::uint8_t kWriteSingleCoil = 5;
constexpr std::uint8_t kWriteSingleRegister = 6;
constexpr std::uint8_t kWriteMultipleRegisters = 16;
constexpr std::uint8_t kReadWriteMultipleRegisters = 23;
// A slave reports an exception by echoing the function with this bit set, so a failed read (3)
// answers with 0x83.
constexpr std::uint8_t kExceptionBit = 0x80;

// The length of the shortest RTU reply, an exception: address, function, code and two CRC bytes.
constexpr std::size_t kFirstReadBytes = 5;
constexpr std::size_t kCrcLength = 2;
// The bytes a write reply has after those five. Functions 5, 6 and 16 all answer with 8 bytes in
// RTU.
constexpr std::size_t kWriteReplyRemainder = 3;
// An RTU frame is at most 256 bytes, two of them the CRC.
constexpr std::size_t kMaxRequestLength = 254;
constexpr int kMaxRetries = 255;
// Added to the poll timeout on top of the response allowance and the additional timeout.
constexpr int kPollMarginMs = 30;
// WaitInterFrameSilence waits only for a delay in this range, so a delay of 0 means no wait.
constexpr int kMinSilenceMs = 1;
constexpr int kMaxSilenceMs = 100000;

bool ValidSlave(int slave) {
    return slave >= 0 && slave <= 0xFF;
}
bool ValidRegister(int reg) {
    return reg >= kFirstRegister && reg <= kLastRegister;
}
// Retries run from 0 to 255 and the timeout must be 0 or more. A timeout of 0 stands for the
// standard receive base in ReceiveTimeoutMs.
bool ValidCallOptions(const Exchange& how) {
    return how.retries >= 0 && how.retries <= kMaxRetries && how.timeoutMs >= 0;
}

std::uint8_t High(unsigned value) {
    return static_cast<std::uint8_t>((value >> 8) & 0xFFU);
}
std::uint8_t Low(unsigned value) {
    return static_cast<std::uint8_t>(value & 0xFFU);
}

// Register values travel high byte first.
std::uint16_t RegisterAt(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

// The four data bytes of a float in the word order asked for, each word high byte first.
void PutFloat(float value, bool modicon, std::uint8_t* out) {
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    FloatToRegisters(value, first, second, modicon);
    out[0] = High(first);
    out[1] = Low(first);
    out[2] = High(second);
    out[3] = Low(second);
}

float GetFloat(const std::uint8_t* in, bool modicon) {
    return FloatFromRegisters(RegisterAt(in), RegisterAt(in + 2), modicon);
}

// Codes 1 to 8 index the table at code - 1, so code 2 gives kExceptionIllegalDataAddress. Code 0
// and codes above 8 give kExceptionOther.
ModbusResult ResultOfException(std::uint8_t code) {
    if (code >= 1 && static_cast<std::size_t>(code) <= std::size(kExceptionResults))
        return kExceptionResults[code - 1];
    return kExceptionOther;
}

} // namespace

std::ostream& operator<<(std::ostream& out, ModbusResult result) {
    return out << ResultCode(result);
}

// The recursion ends because 9600 is in the table. A rate of 14400 returns the 9600 row's values
// with baudRate 14400 and a response allowance of 0.
BaudTiming TimingForBaud(int baudRate) {
    for (const auto& row : kBaudTimings) {
        if (row.baudRate == baudRate)
            return row;
    }
    BaudTiming unknown = TimingForBaud(9600);
    unknown.baudRate = baudRate;
    unknown.responseAllowanceMs = 0;
    return unknown;
}

CSerialComm::CSerialComm(CCommSetup& setup, SerialLine& line, Clock& clock, Prompter& prompter)
    : setup_(setup), line_(line), clock_(clock), prompter_(prompter) {}

CSerialComm::~CSerialComm() {
    // An open begun on the line's thread works on this object: it ends first.
    if (begunOpen_.valid())
        begunOpen_.wait();
    // ClosePort goes through OnLine, so the line is closed on the line's thread.
    ClosePort();
}

// On the line's thread, Run would make the thread wait for itself, so there the work runs
// directly. It also runs directly when there is no executor at all.
void CSerialComm::OnLine(const std::function<void()>& work) const {
    if (executor_ != nullptr && !executor_->OnLineThread())
        executor_->Run(work);
    else
        work();
}

void CSerialComm::SetTrafficListener(TrafficListener* listener) {
    // The listener is set on the line's thread, so it never changes in the middle of an attempt.
    // It learns the current framing at once.
    OnLine([this, listener] {
        traffic_ = listener;
        if (traffic_ != nullptr)
            traffic_->LineFraming(framing_);
    });
}

void CSerialComm::ClosePort() {
    // portOpen_ goes false with the close, so a closed port is not taken for a lost one and
    // ReopenLostLine leaves it alone.
    OnLine([this] {
        if (line_.IsOpen())
            line_.Close();
        portOpen_ = false;
        NoteLineState();
    });
}

bool CSerialComm::IsPortOpen() const {
    bool open = false;
    // Both must hold, because a line that closes under us, as when an adapter is pulled out,
    // leaves portOpen_ set.
    OnLine([&] { open = portOpen_ && line_.IsOpen(); });
    return open;
}

void CSerialComm::ShowPortError(OwnerHandle mainWindow, int stringId, const std::string& reason) {
    std::string text = LoadString(stringId);
    if (!reason.empty())
        text += "\n" + reason;
    prompter_.ShowError(mainWindow, text, PromptCaption::AppTitle);
}

// Reads the port, the additional timeout, the baud rate and the parity from the setup on every
// open, so a reopen picks up what the setup now says. The listener learns the framing before the
// open. A failed open leaves portOpen_ as the caller set it.
CSerialComm::OpenStep CSerialComm::OpenLine(std::string& reason, OpenError& error) {
    const std::string port = setup_.PortName();
    additionalTimeoutMs_ = setup_.AdditionalTimeoutMs();
    framing_ = FramingOfPort(port);
    if (traffic_ != nullptr)
        traffic_->LineFraming(framing_);
    const OpenResult opened = line_.Open(port);
    if (!opened.Ok()) {
        // A line that half-opened is closed again, so a failed open never leaves the line open.
        if (line_.IsOpen())
            line_.Close();
        reason = opened.reason;
        error = opened.error;
        return OpenStep::OpenFailed;
    }
    // The port is marked open before it is configured, so ConfigureFailed still leaves an open
    // port that is used.
    portOpen_ = true;

    const BaudTiming timing = TimingForBaud(setup_.BaudRate());
    interFrameDelayMs_ = timing.interFrameDelayMs;
    timeoutMultiplierMs_ = timing.timeoutMultiplierMs;
    responseAllowanceMs_ = timing.responseAllowanceMs;

    // A port that refuses its settings stays open: transactions are still attempted with
    // whatever the device kept.
    LineSettings settings;
    settings.baudRate = setup_.BaudRate();
    settings.parity = setup_.ParityLetter();
    // Only the baud rate and parity come from the setup; 8 data bits and 2 stop bits are fixed.
    settings.dataBits = 8;
    settings.stopBits = 2;
    if (!line_.Configure(settings, reason))
        return OpenStep::ConfigureFailed;
    // Drops anything received before the first request.
    line_.Purge();
    return OpenStep::Opened;
}

CSerialComm::OpenStep CSerialComm::ReopenLine(std::string& reason, OpenError& error) {
    // Closing and noting the state first keeps lineGone_ from reporting a deliberate reopen as a
    // lost line.
    if (line_.IsOpen())
        line_.Close();
    portOpen_ = false;
    NoteLineState();
    return OpenLine(reason, error);
}

// Starts the open on the line's thread so that OpenPort can collect the result later. Nothing
// starts without an executor, while an earlier open is still uncollected, or for an empty port
// name. The port, baud rate and parity are kept with the result, so OpenPort can tell whether the
// setup changed in the meantime.
void CSerialComm::BeginOpenPort() {
    if (executor_ == nullptr || begunOpen_.valid() || setup_.PortName().empty())
        return;
    BegunOpen begun;
    begun.port = setup_.PortName();
    begun.baudRate = setup_.BaudRate();
    begun.parity = setup_.ParityLetter();
    // The promise sits behind a shared_ptr because the work goes into a std::function, which must
    // be copyable, while a promise can only be moved.
    auto done = std::make_shared<std::promise<BegunOpen>>();
    begunOpen_ = done->get_future();
    executor_->Post([this, done, begun]() mutable {
        begun.step = ReopenLine(begun.reason, begun.error);
        done->set_value(std::move(begun));
    });
}

bool CSerialComm::OpenPort(OwnerHandle mainWindow) {
    const std::string port = setup_.PortName();
    std::optional<BegunOpen> begun;
    if (begunOpen_.valid()) {
        try {
            // get() leaves the future empty, so the next BeginOpenPort can start again.
            begun = begunOpen_.get();
        } catch (const std::future_error&) {
            // The line's thread stopped before it came to the open: it is opened here.
        }
    }
    // A result opened with settings other than the ones the setup has now is dropped, and the line
    // is opened again below.
    if (begun && (begun->port != port || begun->baudRate != setup_.BaudRate() ||
                  begun->parity != setup_.ParityLetter()))
        begun.reset();
    additionalTimeoutMs_ = setup_.AdditionalTimeoutMs();
    reopenTried_ = false;
    // An empty port name closes whatever was open, so the line does not go on running with the old
    // settings.
    if (port.empty()) {
        ClosePort();
        ShowPortError(mainWindow, kCannotOpenPortId, LoadString(kNoPortChosenId));
        return false;
    }

    std::string reason;
    OpenError error = OpenError::None;
    OpenStep step = OpenStep::OpenFailed;
    if (begun) {
        step = begun->step;
        reason = begun->reason;
        error = begun->error;
    } else {
        // Without a usable begun open, the reopen runs on the line's thread and this call waits
        // for it.
        OnLine([&] { step = ReopenLine(reason, error); });
    }
    switch (step) {
    case OpenStep::Opened:
        return true;
    case OpenStep::OpenFailed:
        // For a network name the advice replaces the system's reason, which NetworkPortAdvice uses
        // only when it has nothing better to say. For a device refused for lack of permission, the
        // group advice is added below the reason.
        if (IsNetworkPortName(port)) {
            reason = NetworkPortAdvice(port, error, reason);
        } else if (error == OpenError::PermissionDenied) {
            const std::string advice = PortPermissionAdvice(port);
            if (!advice.empty())
                reason += (reason.empty() ? "" : "\n") + advice;
        }
        ShowPortError(mainWindow, kCannotOpenPortId, reason);
        return false;
    case OpenStep::ConfigureFailed:
        ShowPortError(mainWindow, kCannotInitPortId, reason);
        return false;
    }
    return false;
}

bool CSerialComm::ReopenLostLine() {
    // Only a line that was open and has gone is tried again; a port the user could not open
    // waits for the user.
    if (!portOpen_ || line_.IsOpen())
        return IsPortOpen();
    const std::int64_t now = clock_.NowMicros();
    // Tries are at least kReopenIntervalMs apart. The first try after an open runs at once,
    // because OpenPort cleared reopenTried_.
    if (reopenTried_ && now - lastReopenMicros_ < std::int64_t{kReopenIntervalMs} * 1000)
        return false;
    reopenTried_ = true;
    lastReopenMicros_ = now;
    std::string reason;
    OpenError error = OpenError::None;
    OpenLine(reason, error);
    // Failed, the line stays marked as lost, for the next try.
    portOpen_ = true;
    NoteLineState();
    return line_.IsOpen();
}

void CSerialComm::NoteLineState() {
    // True only for a port marked open whose line has closed. The flag is atomic, so it can be
    // read without going to the line's thread.
    lineGone_.store(portOpen_ && !line_.IsOpen(), std::memory_order_relaxed);
}

int CSerialComm::GetBaudRate() const {
    return setup_.BaudRate();
}

// The allowance is taken from the table for the setup's baud rate, not from the value the last
// open stored.
int CSerialComm::ResponseAllowance() const {
    return TimingForBaud(GetBaudRate()).responseAllowanceMs;
}

int CSerialComm::PollTimeout() const {
    // For a baud rate not in the table the allowance is 0, so an additional timeout of 100 ms
    // gives a poll timeout of 130 ms.
    return ResponseAllowance() + static_cast<int>(additionalTimeoutMs_) + kPollMarginMs;
}

int CSerialComm::ReceiveTimeoutMs(std::size_t bytes, int timeoutMs) const {
    // A timeout of 0 means kStandardReceiveBaseMs. The sum is made in long long and clamped to
    // INT_MAX. For example, a 2 ms multiplier, 9 bytes, no allowance, a 50 ms base and 100 ms
    // additional give 18 + 0 + 50 + 100 = 168 ms.
    const long long base = timeoutMs != 0 ? timeoutMs : kStandardReceiveBaseMs;
    const long long total =
        static_cast<long long>(timeoutMultiplierMs_) * static_cast<long long>(bytes) +
        responseAllowanceMs_ + base + additionalTimeoutMs_;
    return static_cast<int>(std::min<long long>(total, INT_MAX));
}

void CSerialComm::WaitInterFrameSilence() {
    if (interFrameDelayMs_ >= kMinSilenceMs && interFrameDelayMs_ <= kMaxSilenceMs)
        clock_.WaitSilenceMs(interFrameDelayMs_);
}

CSerialComm::Attempt CSerialComm::RunAttempt(const std::uint8_t* request, std::size_t length,
                                             std::size_t remainder, int timeoutMs,
                                             std::uint8_t* reply) {
    // A serial adapter pulled out closes the line under us.
    if (!IsPortOpen() && !ReopenLostLine())
        return {kNoPort, 0};
    const bool rtu = framing_ == Framing::kRtu;
    // Every MBAP frame carries an id of its own, so a late reply to an earlier one is told apart.
    const std::vector<std::uint8_t> frame =
        FrameRequest(framing_, request, length, ++transactionId_);
    const std::size_t frameLength = frame.size();
    // Only RTU frames are kept apart by silence.
    if (rtu)
        WaitInterFrameSilence();
    // Purging drops stale bytes, such as a late reply to an earlier attempt, so they are not read
    // as this attempt's reply.
    line_.Purge();
    // The write timeout grows with the frame's length: the multiplier times the bytes plus
    // kWriteTimeoutConstantMs, clamped to INT_MAX.
    const int writeTimeoutMs = static_cast<int>(std::min<long long>(
        static_cast<long long>(timeoutMultiplierMs_) * static_cast<long long>(frameLength) +
            kWriteTimeoutConstantMs,
        INT_MAX));
    const std::size_t written = line_.Write(frame.data(), frameLength, writeTimeoutMs);
    // A partial write is still reported to the listener, up to the frame's length.
    if (traffic_ != nullptr && written > 0)
        traffic_->FrameSent(frame.data(), std::min(written, frameLength));
    if (written != frameLength)
        return {kTransmitError, 0};
    // The echo is read back only on RTU lines, and only when the setup says the adapter echoes. A
    // missing or different echo counts as a transmit error and, like a failed write, ends the
    // retries.
    if (rtu && setup_.AdapterEchoes() && !ReadBackEcho(frame.data(), frameLength, timeoutMs))
        return {kTransmitError, 0};

    // The reply is read in two steps: as far as the shortest reply (an exception) goes, then the
    // rest. Its address, function and data go to the caller's buffer as an RTU reply has them.
    const std::size_t offset = AddressOffset(framing_);
    // For RTU, head is 0 + 5 - 2 + 2 = 5 bytes; for MBAP it is 6 + 5 - 2 + 0 = 9. Either way it is
    // as long as an exception reply. remainder is the rest of a normal reply.
    const std::size_t head = offset + kFirstReadBytes - kCrcLength + TrailerLength(framing_);
    std::vector<std::uint8_t> wire(head + remainder);
    Attempt attempt;
    // The line is told the length of a full normal reply before the first read.
    line_.ExpectFrame(head + remainder);
    const ReadResult first =
        line_.Read(wire.data(), head, kInterByteTimeoutMs, ReceiveTimeoutMs(head, timeoutMs));
    // received never counts more than head, even if the line reports more.
    attempt.received = std::min(first.count, head);
    // A failed or short first read is a receive error. If nothing at all came, the error becomes
    // kNoResponse below.
    if (first.failed || attempt.received < head) {
        attempt.result = kReceiveError;
    } else if (wire[offset + 1] == static_cast<std::uint8_t>(request[1] + kExceptionBit)) {
        attempt.exceptionReply = true;
    } else {
        const ReadResult rest = line_.Read(wire.data() + head, remainder, kInterByteTimeoutMs,
                                           ReceiveTimeoutMs(remainder, timeoutMs));
        const std::size_t got = std::min(rest.count, remainder);
        attempt.received += got;
        attempt.result = (rest.failed || got < remainder) ? kReceiveError : kModbusOk;
    }

    if (traffic_ != nullptr && attempt.received > 0)
        traffic_->FrameReceived(wire.data(), attempt.received);
    // The MBAP header is left out of the caller's buffer, so reply[0] is the slave address under
    // either framing. For RTU the CRC bytes are copied too. reply must hold received - offset
    // bytes.
    if (attempt.received > offset)
        std::copy(wire.begin() + static_cast<std::ptrdiff_t>(offset),
                  wire.begin() + static_cast<std::ptrdiff_t>(attempt.received), reply);
    // No byte at all means no response, whatever the reads reported.
    if (attempt.received == 0) {
        attempt.result = kNoResponse;
        return attempt;
    }
    // Incomplete replies are not checked any further.
    if (attempt.result != kModbusOk)
        return attempt;
    // For RTU, the CRC is checked over everything received, the trailer included.
    if (rtu && !ModbusCrcMatches(wire.data(), attempt.received)) {
        attempt.result = kChecksumError;
    } else if (!rtu && !MbapReplyHeaderMatches(frame.data(), wire.data(), attempt.received)) {
        attempt.result = kReceiveError;
    } else if (reply[0] != request[0] ||
               (reply[1] != request[1] && reply[1] != (request[1] | kExceptionBit))) {
        attempt.result = kReceiveError;
    } else if (!attempt.exceptionReply &&
               (request[1] == kReadHoldingRegisters || request[1] == kReadWriteMultipleRegisters) &&
               reply[2] != remainder) {
        // A byte count that disagrees with the request would leave the caller's registers
        // partly filled: the reply is as unusable as a short one.
        attempt.result = kReceiveError;
    } else if (attempt.exceptionReply && !rtu && IsGatewayException(reply[2])) {
        // The gateway speaks for a slave that did not answer it: that slave's silence.
        attempt.exceptionReply = false;
        attempt.result = kNoResponse;
    }
    return attempt;
}

// echo is sized for the longest RTU frame, 254 request bytes plus the CRC, and Transact keeps
// every request within that.
bool CSerialComm::ReadBackEcho(const std::uint8_t* frame, std::size_t frameLength, int timeoutMs) {
    // The adapter hands back what it sent; anything but the frame itself means the request did
    // not go out as it should.
    std::uint8_t echo[kMaxRequestLength + 2];
    const ReadResult back = line_.Read(echo, frameLength, kInterByteTimeoutMs,
                                       ReceiveTimeoutMs(frameLength, timeoutMs));
    const std::size_t got = std::min(back.count, frameLength);
    if (traffic_ != nullptr && got > 0)
        traffic_->EchoReceived(echo, got);
    // A failed read, a short echo or any differing byte each count as a bad echo.
    return !back.failed && got == frameLength && std::equal(frame, frame + frameLength, echo);
}

ModbusResult CSerialComm::Transact(const std::uint8_t* request, std::size_t length,
                                   const Exchange& how, std::uint8_t* reply) {
    // Bad arguments report kNoPort when no port can be had, and kIllegalTransmitData only when the
    // port is open or could be reopened.
    if (request == nullptr || reply == nullptr || length < 2 || length > kMaxRequestLength ||
        !ValidCallOptions(how)) {
        bool open = false;
        OnLine([&] { open = IsPortOpen() || ReopenLostLine(); });
        return open ? kIllegalTransmitData : kNoPort;
    }

    const std::uint8_t function = request[1];
    std::size_t remainder = kWriteReplyRemainder;
    if (function == kReadHoldingRegisters || function == kReadWriteMultipleRegisters) {
        // Reads need the register count, which is in request bytes 4 and 5.
        if (length < 6) {
            bool open = false;
            OnLine([&] { open = IsPortOpen() || ReopenLostLine(); });
            return open ? kIllegalTransmitData : kNoPort;
        }
        // A read of 10 registers answers with 5 + 20 bytes in RTU, so 20 bytes are read after
        // head. Their byte count must then equal this remainder.
        remainder = 2U * (static_cast<std::size_t>(request[4]) << 8 | request[5]);
    }

    // The question of an interactive exchange keeps the line: background polls wait for the
    // user's answer, and Retry goes on at once.
    const bool askingElsewhere =
        how.interactive && executor_ != nullptr && !executor_->OnLineThread();
    const LineHold hold(askingElsewhere ? executor_ : nullptr);

    Attempt last;
    int attempts = 0;
    bool noPort = false;
    for (;;) {
        // Each round runs on the line's thread and makes up to retries + 1 attempts, so 2 retries
        // allow 3. A round stops early on success, on an exception reply, on a transmit error or
        // on a lost port. Receive errors, no response and checksum errors are retried.
        OnLine([&] {
            // Only the first round checks the port. A port lost later shows up as kNoPort from
            // RunAttempt.
            if (attempts == 0 && !IsPortOpen() && !ReopenLostLine()) {
                noPort = true;
                return;
            }
            for (int attempt = 0; attempt <= how.retries; ++attempt) {
                last = RunAttempt(request, length, remainder, how.timeoutMs, reply);
                ++attempts;
                // The listener gets the receive timeout for kFirstReadBytes + remainder bytes, the
                // length of a whole RTU reply.
                if (traffic_ != nullptr && last.result != kNoPort)
                    traffic_->AttemptEnded(
                        {last.result, last.exceptionReply,
                         ReceiveTimeoutMs(kFirstReadBytes + remainder, how.timeoutMs),
                         additionalTimeoutMs_});
                if (last.result == kModbusOk || last.result == kTransmitError ||
                    last.result == kNoPort)
                    break;
            }
            NoteLineState();
        });
        if (noPort)
            return kNoPort;
        const bool receiveProblem = last.result == kReceiveError || last.result == kNoResponse ||
                                    last.result == kChecksumError;
        // Only an interactive exchange that ended in a receive problem asks the question. Retry
        // starts a fresh round of retries + 1 attempts, and attempts keeps counting across rounds.
        if (!how.interactive || !receiveProblem)
            break;
        const PromptAnswer answer =
            prompter_.Ask({how.owner, ResultText(last.result), PromptIcon::Error,
                           PromptButtons::RetryCancel, PromptCaption::PlatformDefault});
        if (answer != PromptAnswer::Retry)
            break;
    }
    // A well-formed exception reply is reported as the exception that its code in reply[2] names.
    const ModbusResult result =
        last.result == kModbusOk && last.exceptionReply ? ResultOfException(reply[2]) : last.result;
    OnLine([&] {
        if (traffic_ != nullptr)
            traffic_->TransactionEnded(result, attempts);
    });
    return result;
}

ModbusResult CSerialComm::Read(int slave, int firstRegister, int registerCount, const Exchange& how,
                               std::uint8_t* reply) {
    // Register numbers start at kFirstRegister, while the wire address counts from 0. The count
    // goes in its low byte only, with the high byte 0. Read itself checks nothing, so callers
    // validate first.
    const auto address = static_cast<unsigned>(firstRegister - kFirstRegister);
    const std::uint8_t request[] = {static_cast<std::uint8_t>(slave),
                                    kReadHoldingRegisters,
                                    High(address),
                                    Low(address),
                                    0,
                                    static_cast<std::uint8_t>(registerCount)};
    return Transact(request, sizeof request, how, reply);
}

ModbusResult CSerialComm::ReadRegisters(int slave, int firstRegister, int count,
                                        const Exchange& how, std::uint16_t* values) {
    if (!ValidSlave(slave) || !ValidRegister(firstRegister) || count < 1 ||
        count > kMaxRegisterCount || values == nullptr || !ValidCallOptions(how))
        return kIllegalTransmitData;
    // Sized for the longest read reply as copied out for RTU, CRC included.
    std::uint8_t reply[kFirstReadBytes + 2 * kMaxRegisterCount];
    const ModbusResult result = Read(slave, firstRegister, count, how, reply);
    if (result != kModbusOk)
        return result;
    // Registers start at reply[3], after the address, function and byte count. Transact has
    // already refused a byte count other than 2 × count, so a kModbusOk result stores all count
    // values. For example, the bytes 00 0A 01 00 give 10 and 256.
    const int stored = std::min(reply[2] / 2, count);
    for (int i = 0; i < stored; ++i)
        values[i] = RegisterAt(reply + 3 + 2 * i);
    return kModbusOk;
}

ModbusResult CSerialComm::ReadFloatValues(int slave, int firstRegister, int count,
                                          const Exchange& how, bool modicon, float* values) {
    if (!ValidSlave(slave) || !ValidRegister(firstRegister) || count < 1 ||
        count > kMaxFloatCount || values == nullptr || !ValidCallOptions(how))
        return kIllegalTransmitData;
    std::uint8_t reply[kFirstReadBytes + 4 * kMaxFloatCount];
    // Each float takes two registers.
    const ModbusResult result = Read(slave, firstRegister, 2 * count, how, reply);
    if (result != kModbusOk)
        return result;
    // Each float takes four bytes, decoded in the word order asked for.
    const int stored = std::min(reply[2] / 4, count);
    for (int i = 0; i < stored; ++i)
        values[i] = GetFloat(reply + 3 + 4 * i, modicon);
    return kModbusOk;
}

ModbusResult CSerialComm::ReadFloats(int slave, int firstRegister, int count, const Exchange& how,
                                     float* values) {
    return ReadFloatValues(slave, firstRegister, count, how, false, values);
}

ModbusResult CSerialComm::ReadModiconFloats(int slave, int firstRegister, int count,
                                            const Exchange& how, float* values) {
    return ReadFloatValues(slave, firstRegister, count, how, true, values);
}

ModbusResult CSerialComm::WriteRegister(int slave, int reg, std::uint16_t value,
                                        const Exchange& how) {
    if (!ValidSlave(slave) || !ValidRegister(reg) || !ValidCallOptions(how))
        return kIllegalTransmitData;
    const auto address = static_cast<unsigned>(reg - kFirstRegister);
    const std::uint8_t request[] = {static_cast<std::uint8_t>(slave),
                                    kWriteSingleRegister,
                                    High(address),
                                    Low(address),
                                    High(value),
                                    Low(value)};
    // An RTU write reply is 8 bytes: the five of kFirstReadBytes and the three of
    // kWriteReplyRemainder.
    std::uint8_t reply[8];
    return Transact(request, sizeof request, how, reply);
}

ModbusResult CSerialComm::WriteMultiple(int slave, int firstRegister, const std::uint8_t* data,
                                        int registerCount, const Exchange& how) {
    const auto address = static_cast<unsigned>(firstRegister - kFirstRegister);
    // Two data bytes per register, with the total put in the request's byte-count field. The
    // request is 7 + 2 × registerCount bytes and Transact refuses more than 254, so one write
    // carries at most 123 registers.
    const auto dataBytes = static_cast<std::size_t>(2 * registerCount);
    std::vector<std::uint8_t> request = {static_cast<std::uint8_t>(slave),
                                         kWriteMultipleRegisters,
                                         High(address),
                                         Low(address),
                                         0,
                                         static_cast<std::uint8_t>(registerCount),
                                         static_cast<std::uint8_t>(dataBytes)};
    request.insert(request.end(), data, data + dataBytes);
    std::uint8_t reply[8];
    return Transact(request.data(), request.size(), how, reply);
}

ModbusResult CSerialComm::WriteRegisters(int slave, int firstRegister, int count,
                                         const Exchange& how, const std::uint16_t* values) {
    if (!ValidSlave(slave) || !ValidRegister(firstRegister) || count < 1 ||
        count > kMaxRegisterCount || values == nullptr || !ValidCallOptions(how))
        return kIllegalTransmitData;
    std::vector<std::uint8_t> data;
    // Each register goes high byte first.
    for (int i = 0; i < count; ++i) {
        data.push_back(High(values[i]));
        data.push_back(Low(values[i]));
    }
    return WriteMultiple(slave, firstRegister, data.data(), count, how);
}

ModbusResult CSerialComm::WriteFloatValues(int slave, int firstRegister, int count,
                                           const Exchange& how, bool modicon, const float* values) {
    if (!ValidSlave(slave) || !ValidRegister(firstRegister) || count < 1 ||
        count > kMaxFloatCount || values == nullptr || !ValidCallOptions(how))
        return kIllegalTransmitData;
    // Four bytes per float in the word order asked for, written as 2 × count registers.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(4 * count));
    for (int i = 0; i < count; ++i)
        PutFloat(values[i], modicon, data.data() + 4 * i);
    return WriteMultiple(slave, firstRegister, data.data(), 2 * count, how);
}

ModbusResult CSerialComm::WriteFloats(int slave, int firstRegister, int count, const Exchange& how,
                                      const float* values) {
    return WriteFloatValues(slave, firstRegister, count, how, false, values);
}

ModbusResult CSerialComm::WriteModiconFloats(int slave, int firstRegister, int count,
                                             const Exchange& how, const float* values) {
    return WriteFloatValues(slave, firstRegister, count, how, true, values);
}

ModbusResult CSerialComm::WriteCoil(int slave, int coil, bool on, const Exchange& how) {
    if (!ValidSlave(slave) || coil < 1 || coil > kMaxCoil || !ValidCallOptions(how))
        return kIllegalTransmitData;
    // Coils are numbered from 1 here and from 0 on the wire. On is sent as FF 00 and off as 00 00.
    const auto address = static_cast<unsigned>(coil - 1);
    const std::uint8_t request[] = {static_cast<std::uint8_t>(slave),
                                    kWriteSingleCoil,
                                    High(address),
                                    Low(address),
                                    static_cast<std::uint8_t>(on ? 0xFF : 0x00),
                                    0x00};
    std::uint8_t reply[8];
    return Transact(request, sizeof request, how, reply);
}

std::string CSerialComm::ResultText(ModbusResult result) {
    // The title line comes first, then the result's own text.
    std::string text = LoadString(kCommErrorTitleId) + "\n";
    for (const auto& entry : kResultTexts) {
        if (entry.result == result)
            return text + LoadString(entry.stringId);
    }
    return text + kUnknownResultText;
}

// Without alreadyAsked, every result whose value lies from kNoPort to kIllegalTransmitData is
// shown. With it, only the three results that never reach the Retry/Cancel question are shown.
// Exception results are left to ShowExceptionError.
void CSerialComm::ShowCommError(ModbusResult result, const std::string& extraText,
                                bool alreadyAsked, OwnerHandle owner) {
    // Receive problems of an interactive transaction have already had their Retry/Cancel box.
    const bool shown = alreadyAsked ? (result == kNoPort || result == kTransmitError ||
                                       result == kIllegalTransmitData)
                                    : (result >= kNoPort && result <= kIllegalTransmitData);
    if (shown)
        prompter_.ShowError(owner, ResultText(result) + extraText, PromptCaption::PlatformDefault);
}

// Shows only results whose value lies from kExceptionIllegalFunction to kExceptionOther; any other
// result shows nothing.
void CSerialComm::ShowExceptionError(ModbusResult result, const std::string& extraText,
                                     OwnerHandle owner) {
    if (result >= kExceptionIllegalFunction && result <= kExceptionOther)
        prompter_.ShowError(owner, ResultText(result) + extraText, PromptCaption::PlatformDefault);
}

} // namespace pondix

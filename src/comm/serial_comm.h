#pragma once
// The program's one Modbus RTU master on the serial line. Every exchange with an instrument is one
// blocking call on this object. Behind a Modbus TCP gateway (a port named mbtcp://) the same
// transactions go out with the MBAP header in place of the CRC (comm/modbus_framing.h). With a line
// executor the line is worked on the executor's thread only: a call from another thread runs there
// and waits for it, and the Retry/Cancel question is asked on the calling thread while the line is
// held for the exchange.
#include "comm/comm_setup.h"
#include "comm/modbus_framing.h"
#include "platform/clock.h"
#include "platform/owner.h"
#include "platform/prompter.h"
#include "platform/serial_line.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <iosfwd>
#include <string>

namespace pondix {

class LineExecutor;
class TrafficListener;

// The outcome of every Modbus operation. The compiler will not let a caller drop it.
enum class [[nodiscard]] ModbusResult : int{
    kModbusOk = 0,
    kNoPort = 1,
    kTransmitError = 2,
    kReceiveError = 3,
    kNoResponse = 4,
    kChecksumError = 5,
    kIllegalTransmitData = 6,
    kExceptionIllegalFunction = 7,
    kExceptionIllegalDataAddress = 8,
    kExceptionIllegalDataValue = 9,
    kExceptionSlaveFailure = 10,
    kExceptionAcknowledge = 11,
    kExceptionSlaveBusy = 12,
    kExceptionNegativeAcknowledge = 13,
    kExceptionMemoryParity = 14,
    kExceptionOther = 15,
};
using enum ModbusResult;

// The outcome as a number (0 success, 1-6 transport, 7-15 exception replies).
constexpr int ResultCode(ModbusResult result) {
    return static_cast<int>(result);
}

// The code's number, for logs and test output.
std::ostream& operator<<(std::ostream& out, ModbusResult result);

// How one exchange is run: further attempts after the first (0-255), the receive timeout (0 for
// the standard one, otherwise it replaces its 400 ms base), whether receive errors ask the user
// Retry/Cancel after the last attempt, and the window that owns any message.
struct Exchange {
    int retries = 0;
    int timeoutMs = 0;
    bool interactive = false;
    OwnerHandle owner = kNoOwner;

    // Periodic polling: two further attempts, silent.
    static constexpr Exchange Poll(int retries = 2) { return {retries, 0, false, kNoOwner}; }
    // An exchange that belongs to a user action: the user is asked on receive errors.
    static constexpr Exchange Interactive(OwnerHandle owner, int retries = 3) {
        return {retries, 0, true, owner};
    }
    // The communication tester: two further attempts, the user asked on receive errors.
    static constexpr Exchange Tester(OwnerHandle owner) { return {2, 0, true, owner}; }
    // One silent try with its own receive timeout (line search, boot loader waits).
    static constexpr Exchange Silent(int retries = 0, int timeoutMs = 0) {
        return {retries, timeoutMs, false, kNoOwner};
    }
};

// Line timing per baud rate.
struct BaudTiming {
    int baudRate;
    int interFrameDelayMs;
    int timeoutMultiplierMs; // per byte
    int responseAllowanceMs;
};
// The timing row of a baud rate; the 9600 row's values but a response allowance of 0 for a rate
// the table does not know.
BaudTiming TimingForBaud(int baudRate);

// Register and coil numbers as the operations take them.
inline constexpr int kFirstRegister = 40001;
inline constexpr int kLastRegister = 49999;
inline constexpr int kMaxRegisterCount = 100;
inline constexpr int kMaxFloatCount = 50;
inline constexpr int kMaxCoil = 65535;

// Receive limits: the gap allowed between two bytes of a reply, and the base of the total receive
// time that a caller's timeout replaces.
inline constexpr int kInterByteTimeoutMs = 250;
inline constexpr int kStandardReceiveBaseMs = 400;
inline constexpr int kWriteTimeoutConstantMs = 500;
// The least time between two tries to open again a line that has gone.
inline constexpr int kReopenIntervalMs = 1000;

class CSerialComm {
public:
    CSerialComm(CCommSetup& setup, SerialLine& line, Clock& clock, Prompter& prompter);
    virtual ~CSerialComm();
    CSerialComm(const CSerialComm&) = delete;
    CSerialComm& operator=(const CSerialComm&) = delete;

    // True when the port is open and configured, false otherwise (the failure has been shown in a
    // box owned by mainWindow).
    bool OpenPort(OwnerHandle mainWindow = kNoOwner);
    // Starts opening the port on the line's thread and returns at once, so that the program's
    // window is built meanwhile. The next OpenPort waits for it and takes its outcome, showing a
    // failure as its own open would, unless the line parameters have changed since (then it
    // opens again). Without a line thread, or without a port chosen, nothing is started.
    void BeginOpenPort();
    void ClosePort();
    // False as well when the line has closed under us (a serial adapter pulled out). Such a line
    // is opened again, without a word, by the next exchange after it has gone, at most once a
    // second (kReopenIntervalMs), so that a device that comes back under its name is used again.
    bool IsPortOpen() const;
    // True from the exchange that found the open line gone (a serial adapter pulled out) until
    // the exchange that opened it again; false for a port that the user could not open or
    // closed. Read without waiting for the line, from any thread.
    bool LineGone() const { return lineGone_.load(std::memory_order_relaxed); }

    // Each operation runs one exchange as how says and returns its outcome.
    ModbusResult ReadRegisters(int slave, int firstRegister, int count, const Exchange& how,
                               std::uint16_t* values);
    ModbusResult ReadFloats(int slave, int firstRegister, int count, const Exchange& how,
                            float* values);
    ModbusResult ReadModiconFloats(int slave, int firstRegister, int count, const Exchange& how,
                                   float* values);
    ModbusResult WriteRegister(int slave, int reg, std::uint16_t value, const Exchange& how);
    ModbusResult WriteRegisters(int slave, int firstRegister, int count, const Exchange& how,
                                const std::uint16_t* values);
    ModbusResult WriteFloats(int slave, int firstRegister, int count, const Exchange& how,
                             const float* values);
    ModbusResult WriteModiconFloats(int slave, int firstRegister, int count, const Exchange& how,
                                    const float* values);
    ModbusResult WriteCoil(int slave, int coil, bool on, const Exchange& how);

    // The single transaction under all operations. request holds the frame without its CRC. The
    // reply buffer holds at least max(8, 5 + 2 x register count of the request) bytes.
    ModbusResult Transact(const std::uint8_t* request, std::size_t length, const Exchange& how,
                          std::uint8_t* reply);

    int GetBaudRate() const;
    int ResponseAllowance() const;
    int PollTimeout() const;

    // "COMMUNICATION ERROR", a line break and the text of the code.
    static std::string ResultText(ModbusResult result);
    // Codes 1-6 (only 1, 2 and 6 when the transaction has already asked Retry/Cancel).
    void ShowCommError(ModbusResult result, const std::string& extraText, bool alreadyAsked,
                       OwnerHandle owner);
    // Codes 7-15.
    void ShowExceptionError(ModbusResult result, const std::string& extraText, OwnerHandle owner);

    // The listener told of every frame and transaction from now on; nullptr for none (the
    // default). The listener must outlive its setting. It is changed between two transactions
    // and told on the line's thread.
    void SetTrafficListener(TrafficListener* listener);
    TrafficListener* GetTrafficListener() const { return traffic_; }

    // The thread the line is worked on; nullptr (the default) for the calling thread. Set before
    // the port is opened; the executor must outlive the master.
    void SetLineExecutor(LineExecutor* executor) { executor_ = executor; }
    LineExecutor* GetLineExecutor() const { return executor_; }

    CCommSetup& Setup() { return setup_; }
    Prompter& GetPrompter() { return prompter_; }
    Clock& GetClock() { return clock_; }

private:
    struct Attempt {
        ModbusResult result = kModbusOk;
        bool exceptionReply = false; // the slave answered with an exception code
        std::size_t received = 0;
    };
    ModbusResult Read(int slave, int firstRegister, int registerCount, const Exchange& how,
                      std::uint8_t* reply);
    ModbusResult ReadFloatValues(int slave, int firstRegister, int count, const Exchange& how,
                                 bool modicon, float* values);
    ModbusResult WriteFloatValues(int slave, int firstRegister, int count, const Exchange& how,
                                  bool modicon, const float* values);
    ModbusResult WriteMultiple(int slave, int firstRegister, const std::uint8_t* data,
                               int registerCount, const Exchange& how);
    // One attempt of the request (slave address, function, data) in the line's framing.
    Attempt RunAttempt(const std::uint8_t* request, std::size_t length, std::size_t remainder,
                       int timeoutMs, std::uint8_t* reply);
    bool ReadBackEcho(const std::uint8_t* frame, std::size_t frameLength, int timeoutMs);
    void WaitInterFrameSilence();
    // Opens again a line that was open and has gone, when its time for a try has come; true when
    // the port is open afterwards.
    bool ReopenLostLine();
    // Takes note of whether the open line has gone (on the line's thread).
    void NoteLineState();
    // Opens and configures the line from the parameters; the reason of a failure, empty on
    // success, and which step failed.
    enum class OpenStep { Opened, OpenFailed, ConfigureFailed };
    OpenStep OpenLine(std::string& reason, OpenError& error);
    // An open begun on the line's thread: what it was begun with, and how it ended.
    struct BegunOpen {
        std::string port;
        int baudRate = 0;
        char parity = 'N';
        OpenStep step = OpenStep::OpenFailed;
        std::string reason;
        OpenError error = OpenError::None;
    };
    // Closes whatever is open and opens the line from the parameters (on the line's thread).
    OpenStep ReopenLine(std::string& reason, OpenError& error);
    int ReceiveTimeoutMs(std::size_t bytes, int timeoutMs) const;
    // Runs work where the line is worked.
    void OnLine(const std::function<void()>& work) const;
    void ShowPortError(OwnerHandle mainWindow, int stringId, const std::string& reason);

    CCommSetup& setup_;
    SerialLine& line_;
    Clock& clock_;
    Prompter& prompter_;
    unsigned additionalTimeoutMs_ = 0;
    int interFrameDelayMs_ = 0;
    int timeoutMultiplierMs_ = 0;
    int responseAllowanceMs_ = 0;
    bool portOpen_ = false;
    Framing framing_ = Framing::kRtu;
    std::uint16_t transactionId_ = 0; // of the last MBAP frame sent
    std::int64_t lastReopenMicros_ = 0;
    bool reopenTried_ = false;
    std::atomic<bool> lineGone_{false};
    TrafficListener* traffic_ = nullptr;
    LineExecutor* executor_ = nullptr;
    std::future<BegunOpen> begunOpen_; // valid from BeginOpenPort until OpenPort takes it
};

} // namespace pondix

#pragma once
// The program's one Modbus RTU master on the serial line. Every exchange with an instrument is one
// blocking call on this object from the user-interface thread.
#include "comm/comm_setup.h"
#include "platform/clock.h"
#include "platform/owner.h"
#include "platform/prompter.h"
#include "platform/serial_line.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace pondix {

// The outcome of every Modbus operation.
enum ModbusResult : int {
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

class CSerialComm {
public:
    CSerialComm(CCommSetup& setup, SerialLine& line, Clock& clock, Prompter& prompter);
    virtual ~CSerialComm();
    CSerialComm(const CSerialComm&) = delete;
    CSerialComm& operator=(const CSerialComm&) = delete;

    // 1 when the port is open and configured, 0 otherwise (the failure has been shown in a box
    // owned by mainWindow).
    int OpenPort(OwnerHandle mainWindow = kNoOwner);
    void ClosePort();
    // False as well when the line has closed under us (a serial adapter pulled out).
    bool IsPortOpen() const;

    // Each operation returns a ModbusResult. retries: further attempts after the first (0-255);
    // timeoutMs: 0 for the standard receive timeout, otherwise it replaces its 400 ms base;
    // interactive: ask Retry/Cancel on receive errors after the last attempt.
    int ReadRegisters(int slave, int firstRegister, int count, int retries, int timeoutMs,
                      bool interactive, OwnerHandle owner, std::uint16_t* values);
    int ReadFloats(int slave, int firstRegister, int count, int retries, int timeoutMs,
                   bool interactive, OwnerHandle owner, float* values);
    int ReadModiconFloats(int slave, int firstRegister, int count, int retries, int timeoutMs,
                          bool interactive, OwnerHandle owner, float* values);
    int WriteRegister(int slave, int reg, std::uint16_t value, int retries, int timeoutMs,
                      bool interactive, OwnerHandle owner);
    int WriteRegisters(int slave, int firstRegister, int count, int retries, int timeoutMs,
                       bool interactive, OwnerHandle owner, const std::uint16_t* values);
    int WriteFloats(int slave, int firstRegister, int count, int retries, int timeoutMs,
                    bool interactive, OwnerHandle owner, const float* values);
    int WriteModiconFloats(int slave, int firstRegister, int count, int retries, int timeoutMs,
                           bool interactive, OwnerHandle owner, const float* values);
    int WriteCoil(int slave, int coil, bool on, int retries, int timeoutMs, bool interactive,
                  OwnerHandle owner);

    // The single transaction under all operations. request holds the frame without its CRC. The
    // reply buffer holds at least max(8, 5 + 2 x register count of the request) bytes.
    int Transact(const std::uint8_t* request, std::size_t length, int retries, int timeoutMs,
                 bool interactive, OwnerHandle owner, std::uint8_t* reply);

    int GetBaudRate() const;
    int ResponseAllowance() const;
    int PollTimeout() const;

    // "COMMUNICATION ERROR", a line break and the text of the code.
    static std::string ResultText(int result);
    // Codes 1-6 (only 1, 2 and 6 when the transaction has already asked Retry/Cancel).
    void ShowCommError(int result, const std::string& extraText, bool alreadyAsked,
                       OwnerHandle owner);
    // Codes 7-15.
    void ShowExceptionError(int result, const std::string& extraText, OwnerHandle owner);

    CCommSetup& Setup() { return setup_; }
    Prompter& GetPrompter() { return prompter_; }
    Clock& GetClock() { return clock_; }

private:
    struct Attempt {
        int result = kModbusOk;
        std::size_t received = 0;
    };
    int Read(int slave, int firstRegister, int registerCount, int retries, int timeoutMs,
             bool interactive, OwnerHandle owner, std::uint8_t* reply);
    int ReadFloatValues(int slave, int firstRegister, int count, int retries, int timeoutMs,
                        bool interactive, OwnerHandle owner, bool modicon, float* values);
    int WriteFloatValues(int slave, int firstRegister, int count, int retries, int timeoutMs,
                         bool interactive, OwnerHandle owner, bool modicon, const float* values);
    int WriteMultiple(int slave, int firstRegister, const std::uint8_t* data, int registerCount,
                      int retries, int timeoutMs, bool interactive, OwnerHandle owner);
    Attempt RunAttempt(const std::uint8_t* frame, std::size_t frameLength, std::size_t remainder,
                       int timeoutMs, std::uint8_t* reply);
    void WaitInterFrameSilence();
    int ReceiveTimeoutMs(std::size_t bytes, int timeoutMs) const;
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
};

} // namespace pondix

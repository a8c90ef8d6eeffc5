#pragma once
// The communication tester's data and exchanges: register values sent and read back in five number
// formats, and coils set or cleared, at any slave address. The dialog only moves its fields in and
// out of this record.
#include "comm/serial_comm.h"
#include "instrument/register_formats.h"
#include "platform/owner.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pondix {

class CSerialComm;
class Prompter;

enum TesterDataType : int {
    kTesterOneRegister = 0,    // "1 Reg.(signed)"
    kTesterThreeRegisters = 1, // "3 Reg.(signed)"
    kTesterScaledInteger = 2,
    kTesterFloat = 3,
    kTesterModiconFloat = 4,
    kTesterDataTypeCount = 5
};

// What a data type shows: the string ids of the send and get labels (0 for an empty label) and
// how many of the three send and get value fields are visible.
struct TesterLayout {
    std::array<int, 3> sendLabels;
    std::array<int, 3> getLabels;
    int sendFields;
    int getFields;
};
const TesterLayout& TesterLayoutOf(int dataType);

// Shown in the get fields when a read failed.
inline constexpr const char* kTesterNoValue = "----------";

// The typed numbers of the send fields. A refusal shows 4000 (text after the number) or 4001 (out
// of range) in an error box owned by owner, with the application title as caption.
std::optional<std::int16_t> ParseSigned16(const std::string& text, Prompter& prompter,
                                          OwnerHandle owner);
std::optional<std::int32_t> ParseSigned32(const std::string& text, Prompter& prompter,
                                          OwnerHandle owner);

class CCommTester {
public:
    explicit CCommTester(CSerialComm& comm);

    // The dialog's fields.
    int dataType = kTesterOneRegister;
    int address = 1;
    int coil = 0;
    int sendStart = kFirstRegister;
    int getStart = kFirstRegister;
    std::array<std::string, 3> sendValues{"0", "0", "0"};
    std::array<std::string, 3> getValues{"0", "0", "0"};

    // A new data type starts with its get values at "0".
    void SetDataType(int type);

    // Each returns the Modbus result of the exchange, or nullopt when a typed value was refused
    // and nothing was sent. A failed exchange has been reported to the user.
    std::optional<ModbusResult> Send(OwnerHandle owner);
    ModbusResult Get(OwnerHandle owner);
    ModbusResult WriteCoil(bool on, OwnerHandle owner);

    CSerialComm& Comm() { return comm_; }

private:
    std::optional<ModbusResult> SendRegisters(OwnerHandle owner);
    std::optional<ModbusResult> SendFloat(bool modicon, OwnerHandle owner);
    void Report(ModbusResult result, OwnerHandle owner);

    CSerialComm& comm_;
};

} // namespace pondix

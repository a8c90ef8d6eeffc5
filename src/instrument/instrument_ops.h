#pragma once
// The instrument-level operations every window and dialog uses: identify, read the type, the
// program text and the state, send a command, write a float or a text with the instrument's refusal
// explained to the user.
#include "comm/serial_comm.h"
#include "instrument/registers.h"
#include "platform/owner.h"

#include <cstdint>
#include <string>

namespace pondix {

class CSerialComm;

inline constexpr int kStartCommand = 16;

// The instrument refused the request (exception 03 or 07) and keeps the reason in
// reg::kCommandError.
bool IsRefusal(ModbusResult result);
// Shows a failed exchange: the transport errors (unless the transaction already asked Retry/Cancel
// for them), then an exception reply.
void ReportModbusFailure(CSerialComm& comm, ModbusResult result, bool alreadyAsked,
                         OwnerHandle owner);
// The failure handling shared by the writes: a refusal (exception 03 or 07) is explained by the
// command error the instrument keeps in reg::kCommandError; anything else, a failing read of that
// register included, is reported as above.
void ReportWriteFailure(CSerialComm& comm, int address, ModbusResult result, bool interactive,
                        OwnerHandle owner);

struct TypeIndexResult {
    bool ok = false;
    int typeIndex = 0;
};
TypeIndexResult ReadTypeIndex(CSerialComm& comm, int address, int reg, OwnerHandle owner);

// The program identification text of the program information block, or "------".
std::string ReadProgramText(CSerialComm& comm, int address, bool interactive, OwnerHandle owner);

struct StateResult {
    bool ok = false;
    std::uint16_t state = 0;
};
// Reads the state; an instrument waiting for start is offered a start when offer is set.
StateResult ReadStateAndOfferStart(CSerialComm& comm, int address, int reg, bool offer,
                                   OwnerHandle owner);

bool SendCommand(CSerialComm& comm, int address, int command, bool interactive,
                 const std::string& prefix, const std::string& extraText, OwnerHandle owner);

bool WriteFloatValue(CSerialComm& comm, int address, int reg, float value, int timeoutMs,
                     OwnerHandle owner);

bool WriteText(CSerialComm& comm, int address, int firstRegister, int count,
               const std::string& text, bool interactive, OwnerHandle owner);

} // namespace pondix

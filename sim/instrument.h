#pragma once
// One simulated instrument: a bank of holding registers with the areas the instrument defines, the
// command coils it knows, value checks on writable parameters, and the hooks through which each
// family adds its behaviour. Registers are named by their 4xxxx number (40001 = address 0 on the
// wire), coils by their number from 1.
//
// Every public member is safe to call from any thread: the pseudo-terminal host serves requests
// from its own thread while a test or the demo changes the scenario.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace pondix::sim {

// Modbus exception codes.
enum ExceptionCode : std::uint8_t {
    kNoException = 0,
    kIllegalFunction = 1,
    kIllegalDataAddress = 2,
    kIllegalDataValue = 3,
    kSlaveDeviceFailure = 4,
};

// Command error codes the instruments leave in 40007 when they refuse a command or a value.
namespace command_error {
inline constexpr std::uint16_t kWrongState = 100;
inline constexpr std::uint16_t kOverRange = 101;
inline constexpr std::uint16_t kUnderRange = 102;
inline constexpr std::uint16_t kIllegalStartAddress = 103;
inline constexpr std::uint16_t kIllegalRegisterCount = 104;
inline constexpr std::uint16_t kIllegalValue = 105;
inline constexpr std::uint16_t kChoiceNotAvailable = 106;
inline constexpr std::uint16_t kUnstableWeight = 120;
inline constexpr std::uint16_t kNegativeGrossTare = 121;
inline constexpr std::uint16_t kInNetMode = 122;
inline constexpr std::uint16_t kOutsideZeroLimits = 123;
inline constexpr std::uint16_t kNetModeNotAllowed = 126;
inline constexpr std::uint16_t kRemoteOperationNotAllowed = 127;
inline constexpr std::uint16_t kEnterSetupNotAllowed = 130;
inline constexpr std::uint16_t kExitSetupNotAllowed = 131;
inline constexpr std::uint16_t kIllegalCalibrationDirection = 167;
} // namespace command_error

inline constexpr int kFirstRegister = 40001;
inline constexpr int kLastRegister = kFirstRegister + 0xFFFF; // wire address 0xFFFF
inline constexpr int kCommandErrorRegister = 40007;

// A write the master made, accepted or refused.
struct RegisterWrite {
    int reg = 0;
    std::vector<std::uint16_t> values;
    bool accepted = false;
};

// A read the master made (refused reads included).
struct RegisterRead {
    int reg = 0;
    int count = 0;
};

// A coil the master forced; not accepted when refused or not a command of the instrument.
struct CoilWrite {
    int coil = 0;
    bool on = false;
    bool accepted = false;
};

class Instrument {
public:
    Instrument();
    virtual ~Instrument();
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;

    // ---- The slave side: what a Modbus request does. Each returns 0 or an exception code; a
    // refusal by the instrument is exception 03 with the reason in 40007.
    std::uint8_t ReadHolding(int reg, int count, std::uint16_t* out);
    std::uint8_t WriteHolding(int reg, int count, const std::uint16_t* values);
    std::uint8_t ForceCoil(int coil, bool on);
    // Lets time pass for the instrument (the bus calls it before every request).
    void Advance(std::int64_t elapsedMs);

    // ---- The register map.
    void DefineArea(int firstReg, int count, bool writable);
    void DefineCommand(int coil);
    bool IsCommand(int coil) const;
    // A float parameter (two registers from reg) that refuses values outside [min, max] with 101
    // (above) or 102 (below).
    void AddFloatRange(int reg, float min, float max);
    // A float parameter that is a choice: only the whole numbers 0 to count - 1 are taken,
    // anything else is refused with 106.
    void AddChoice(int reg, int count);
    // Every write that touches reg is refused with this command error code; 0 lifts it.
    void RefuseWrites(int reg, std::uint16_t code);
    // Every read that touches reg is answered with this exception code; 0 lifts it.
    void RefuseReads(int reg, std::uint8_t exception);

    // ---- Scenario control and read-back.
    std::uint16_t Register(int reg) const;
    void SetRegister(int reg, std::uint16_t value);
    float Float(int reg) const; // high word first
    void SetFloat(int reg, float value);
    std::uint16_t CommandError() const { return Register(kCommandErrorRegister); }
    std::vector<RegisterWrite> Writes() const;
    std::vector<CoilWrite> CoilWrites() const;
    std::vector<RegisterRead> Reads() const;
    void ClearLog();
    // How much later than usual the reply to the request just served goes out (the instrument
    // was busy carrying it out); taking it clears it.
    int TakeReplyDelayMs();

protected:
    // Hooks, called with the instrument's lock held.
    // Before a read: bring the live registers up to date.
    virtual void OnRead(int /*reg*/, int /*count*/) {}
    // Before a write is stored: 0 to take it, or the command error code that refuses it. The
    // base checks the value checks above; families add their own and call the base.
    virtual std::uint16_t CheckWrite(int reg, int count, const std::uint16_t* values);
    // After a write was stored.
    virtual void OnWritten(int /*reg*/, int /*count*/) {}
    // A known command coil forced on or off: 0 to accept, or a command error code to refuse.
    virtual std::uint16_t OnCommand(int /*coil*/, bool /*on*/) { return 0; }
    virtual void OnAdvance(std::int64_t /*elapsedMs*/) {}

    // Register access for the families; the caller holds the lock.
    std::uint16_t Get(int reg) const;
    void Put(int reg, std::uint16_t value);
    float GetFloat(int reg) const;
    void PutFloat(int reg, float value);
    // A scaled value: a signed 32-bit integer (two registers) and its decimals (third register).
    void PutScaled(int reg, double value, int decimals);

    // The reply to the request being served goes out this much later.
    void DelayReply(int ms) { replyDelayMs_ = ms; }

    mutable std::recursive_mutex mutex_;

private:
    enum : std::uint8_t { kDefined = 1, kWritable = 2 };
    struct ValueCheck {
        enum class Kind { Range, Choice } kind = Kind::Range;
        float min = 0.0F;
        float max = 0.0F;
        int choices = 0;
    };
    static bool InBank(int reg, int count);
    bool AreaAllows(int reg, int count, bool write) const;
    std::uint16_t CheckValues(int reg, int count, const std::uint16_t* values) const;

    std::vector<std::uint16_t> bank_;
    std::vector<std::uint8_t> flags_;
    std::set<int> commands_;
    std::map<int, ValueCheck> checks_;
    std::map<int, std::uint16_t> refusals_;
    std::map<int, std::uint8_t> readRefusals_;
    std::vector<RegisterWrite> writes_;
    std::vector<CoilWrite> coils_;
    std::vector<RegisterRead> reads_;
    int replyDelayMs_ = 0;
};

} // namespace pondix::sim

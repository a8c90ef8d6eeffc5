#pragma once
// The MIV 3 weighing terminal: besides the weighing instrument's live block, eight levels (entered
// as floats, shown as scaled values, with their states), two setpoints, the instrument's name, the
// I/O bus flag and the options float that enables batching (1) and the flow rate (2); and its
// set-up in four groups (159 normal parameters, special parameters from first normal + 338, 154
// batch parameters and 16 text parameters), the batch set-up mode (coils 17 and 18, register
// 40162), the check before a save (coil 105), the calibration status, the calibration resistor and
// the analogue outputs' adjustment registers.
#include "sim/families.h"

#include <memory>
#include <string>

namespace pondix::sim {

inline constexpr std::uint16_t kMiv3TypeCode = 2003;

namespace miv_reg {
inline constexpr int kSetpoint1 = 40031; // scaled values
inline constexpr int kSetpoint2 = 40034;
inline constexpr int kLevelStates = 40045; // bit n-1: level n active
inline constexpr int kOptions = 40370;     // float; bit 0 of its whole part: batching
inline constexpr int kLevelEntry = 41826;  // level n: float at 41826 + 2(n-1)
inline constexpr int kLevelsShown = 44039; // level n: scaled value at 44039 + 3(n-1)
inline constexpr int kName = 44696;        // twelve characters, two per register
inline constexpr int kNameRegisters = 6;
inline constexpr int kLevelCount = 8;
inline constexpr int kBatchSetup = 40162;        // not 0 while in batch set-up
inline constexpr int kCalibrationStatus = 40368; // float; bits 0-5: points 1-6 not stored yet
inline constexpr int kFirstBatchSetup = 41400;
inline constexpr int kBatchSetupCount = 154;
inline constexpr int kFirstStringSetup = 44600;
inline constexpr int kStringSetupCount = 16;
inline constexpr int kSpecialSetupOffset = 338; // first special - first normal set-up register
// The analogue outputs driven while their adjustment is open, one float each.
inline constexpr int kAnalogue1Force = 41812;
inline constexpr int kAnalogue2Force = 41814;
} // namespace miv_reg

namespace miv_command {
inline constexpr int kEnterBatchSetup = 17;
inline constexpr int kLeaveBatchSetup = 18;
} // namespace miv_command

namespace miv_bits {
inline constexpr std::uint16_t kIoBusFaulty = 1U << 2; // of 40011
// Of 40010: a flag of the weighing status that the calibration page reads.
inline constexpr std::uint16_t kWeightStatusBit15 = 1U << 15;
} // namespace miv_bits

class MivInstrument : public WeighingInstrument {
public:
    MivInstrument(const TypeProfile& profile, int address);

    // Level n (1-8), as the level entry writes it; a level is active while the gross weight is
    // at or above its value.
    void SetMivLevel(int level, float value);
    float MivLevel(int level) const;
    void SetSetpoint(int setpoint, double value);
    // The name as it stands in the registers, blanks included.
    void SetName(const std::string& name);
    std::string Name() const;
    void SetIoBusFaulty(bool faulty);
    void SetWeightStatusBit15(bool on);
    // The enabled software options (1 = batching).
    void SetOptions(float options);
    // The calibration points (bit 0 = point 1) that are not stored yet.
    void SetCalibrationStatus(int bits);
    bool InBatchSetup() const;
    // What the check before a save (coil 105 in remote set-up) answers: 0 takes it, any other
    // code refuses it with that command error (168: calibration not finished).
    void SetSaveCheckResult(std::uint16_t code);

protected:
    void RefreshLive() override;
    void ResetSetUp() override;
    std::uint16_t OnCommand(int coil, bool on) override;

private:
    void PutDeliveredMivSetup();

    double setpoints_[2] = {0.0, 0.0};
    std::uint16_t saveCheck_ = 0;
    bool ioBusFaulty_ = false;
    bool bit15_ = false;
};

// A MIV 3 at the address.
std::shared_ptr<MivInstrument> MakeMivInstrument(int address);

} // namespace pondix::sim

#pragma once
// The instruments' register map: every holding register and block that the program reads or
// writes by name. Holding registers are numbered 40001-49999: register 4xxxx is Modbus register
// address xxxx - 1.
// The simulator keeps a map of its own on purpose, so that a wrong number here cannot hide behind
// the same wrong number there.

namespace pondix::reg {

// The live block from 40001, common to every family.
inline constexpr int kLiveBlock = 40001;
inline constexpr int kType = 40001;
inline constexpr int kSerialHigh = 40004;
inline constexpr int kSerialLow = 40005;
// The reason for the last refused command or write.
inline constexpr int kCommandError = 40007;
inline constexpr int kState = 40008;
inline constexpr int kStatus = 40009;
inline constexpr int kWeightBits = 40010;
inline constexpr int kNetModeBit = 6; // of 40010: the instrument displays its net weight
inline constexpr int kOutputBits = 40011;
// Bits of 40011 on the ORV and ZUN: relay 1 on, relay 2 on, the analogue output a voltage (V)
// rather than a current (mA).
inline constexpr int kRelay1Bit = 0;
inline constexpr int kRelay2Bit = 1;
inline constexpr int kVoltageOutputBit = 11;
// Scaled values: integer high, integer low, decimals.
inline constexpr int kGross = 40012;
inline constexpr int kNet = 40015;
inline constexpr int kAnalogue = 40024;
inline constexpr int kSignal = 40027;
inline constexpr int kLevel1 = 40031;
inline constexpr int kLevel2 = 40034;

// How much of the live block each reader takes.
inline constexpr int kListPollCount = 17;         // the main list, 40001-40017
inline constexpr int kTransmitterBlockCount = 36; // ORV and ZUN windows, 40001-40036

// Where the ORV and ZUN level values are written, one float each.
inline constexpr int kLevel1Entry = 40234;
inline constexpr int kLevel2Entry = 40236;

// Identification: 5 floats from 40200 and 15 floats from 40370.
inline constexpr int kIdentBlock1 = 40200;
inline constexpr int kIdentBlock1Floats = 5;
inline constexpr int kIdentBlock2 = 40370;
inline constexpr int kIdentBlock2Floats = 15;
inline constexpr int kIdentTypeCode = 40200;
inline constexpr int kIdentProgramNumber = 40202;
inline constexpr int kIdentProgramVersion = 40204;
inline constexpr int kIdentSerialNumber = 40208;
inline constexpr int kIdentSoftwareOptions = 40370;
inline constexpr int kIdentFirstBatchSetUp = 40372;
inline constexpr int kIdentBatchSetUpCount = 40374;
inline constexpr int kIdentFirstStringSetUp = 40376;
inline constexpr int kIdentStringSetUpCount = 40378;
inline constexpr int kIdentFirstNormalSetUp = 40380;
inline constexpr int kIdentNormalSetUpCount = 40382;
inline constexpr int kIdentFirstSpecialSetUp = 40384;
inline constexpr int kIdentSpecialSetUpCount = 40386;
inline constexpr int kIdentSetUpVersion = 40394;
inline constexpr int kIdentSetUpDataVersion = 40396;

// Program information: 23 registers from 42998; the program text is 43001-43004.
inline constexpr int kProgramInfo = 42998;
inline constexpr int kProgramInfoCount = 23;
inline constexpr int kProgramText = 43001;
inline constexpr int kProgramTextCount = 4;

// The rest of the program information, and the boot loader. The boot loader's block overlaps the
// application's: the instrument answers by the register a read starts at.
inline constexpr int kMemorySize = 42995;     // one register, KB
inline constexpr int kBootLoaderInfo = 42996; // 23 registers
inline constexpr int kBootInitiation = 48000; // 4 words: the initiation key
inline constexpr int kBootErase = 48100;      // 4 words: three key words and the erase code
inline constexpr int kBootRestart = 48200;    // 4 words: the restart key
inline constexpr int kBootProgram = 48500;    // address high, address low, up to 64 data words
// 4 words: the default set-up key of the types that take it outside the boot loader's area.
inline constexpr int kDefaultSetUpKey = 41950;

// Diagnostics: five floats, the digital inputs (read only) and the test outputs, which force a
// relay (0 off, 1 on) or the analogue output while they are not 0.
inline constexpr int kDiagnosticsBlock = 41360;
inline constexpr int kDiagnosticsFloats = 5;
inline constexpr int kDigitalInput1 = 41360;
inline constexpr int kDigitalInput2 = 41362;
inline constexpr int kTestRelay1 = 41364;
inline constexpr int kTestRelay2 = 41366;
inline constexpr int kTestAnalogue = 41368;

// What the calibration page and the shunt entry read of the live block (up to the input signal).
inline constexpr int kCalibrationLiveCount = 30;
inline constexpr int kShuntLiveCount = 29;

// The set-up value area: every numeric set-up parameter of every family lies in it, one float at
// an even register. A command error code in this range names the register whose value was out
// of range.
inline constexpr int kSetUpValuesFirst = 41000;
inline constexpr int kSetUpValuesLast = 41798;

// The MIV beyond the common live block.
namespace miv {
inline constexpr int kIoBusFaultyBit = 2; // of 40011
inline constexpr int kZeroBit = 3;        // of 40010
inline constexpr int kMotionBit = 7;      // of 40010
inline constexpr int kSetpoint1 = 40031;  // scaled values
inline constexpr int kSetpoint2 = 40034;
inline constexpr int kSetpointRegisters = 6;
inline constexpr int kLevelStates = 40045; // bit n-1: level n active
// A float: bit 0 of its whole part says that the batching option is enabled.
inline constexpr int kOptions = 40370;
inline constexpr int kLevelsShown = 44039; // level n: scaled value at 44039 + 3(n-1)
inline constexpr int kLevelCount = 8;
inline constexpr int kLevelsShownRegisters = 3 * kLevelCount;
inline constexpr int kLevelEntry = 41826; // level n: one float at 41826 + 2(n-1)
inline constexpr int kName = 44696;       // twelve characters in six text registers
inline constexpr int kNameRegisters = 6;
inline constexpr int kBatchSetUp = 40162; // not 0 while the instrument is in batch set-up
// A float whose whole part has bits 0-5 set for calibration points 1-6 not stored yet.
inline constexpr int kCalibrationStatus = 40368;
// The analogue outputs as they are driven while their adjustment is open, one float each.
inline constexpr int kAnalogue1Force = 41812;
inline constexpr int kAnalogue2Force = 41814;
} // namespace miv

// The position of a register inside a block read from first.
constexpr int Offset(int reg, int first = kLiveBlock) {
    return reg - first;
}

} // namespace pondix::reg

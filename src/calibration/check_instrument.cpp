/*
 * Reads what a check record needs to know about a scale from the instrument itself.
 * ReadCheckInstrument reads a 36-register live block and takes the type index from it.
 * ScaleFamilyOf turns that index into the family's judging rule and set-up description, refusing
 * any type outside the three weighing families. ReadWeightUnit then uses the set-up to find the
 * unit in two single-float serial reads. Serial number, program and division come from the live
 * block and the program reader.
 */
#include "calibration/check_instrument.h"

#include "comm/serial_comm.h"
#include "instrument/instrument_ops.h"
#include "instrument/instrument_types.h"
#include "instrument/register_formats.h"
#include "setup/miv_setup.h"
#include "setup/orv_setup.h"
#include "setup/setup_model.h"
#include "setup/zun_setup.h"

#include <optional>

namespace pondix {

namespace {
// The block the ORV and ZUN windows read: it holds everything the record needs.
constexpr int kCheckBlockCount = 36;
} // namespace

bool ScaleFamilyOf(int typeIndex, LiveFamilyRule& rule, const SetUpFamily*& family) {
    // Only the three weighing families assign rule and family; for any other type both outputs are
    // left as the caller passed them.
    switch (FamilyOf(typeIndex)) {
    case Family::Orv:
        rule = kOrvRule;
        family = &OrvSetUpFamily();
        return true;
    case Family::Zun:
        rule = kZunRule;
        family = &ZunSetUpFamily();
        return true;
    case Family::Miv:
        rule = kMivRule;
        family = &MivSetUpFamily();
        return true;
    default:
        return false;
    }
}

std::string ReadWeightUnit(CSerialComm& comm, int address, const SetUpFamily& family) {
    // Where the instrument keeps its normal set-up, then the unit's slot in it.
    float first = 0.0F;
    // The first read gives the register where the normal set-up begins, stored as a float.
    if (comm.ReadFloats(address, reg::kIdentFirstNormalSetUp, 1, Exchange::Silent(1), &first) !=
        kModbusOk)
        return {};
    // Each set-up slot spans two registers, so a set-up starting at 400 with the unit in slot 3
    // puts the unit at register 406.
    const float unitRegister = first + 2.0F * static_cast<float>(family.measurementUnitSlot);
    // Written as a negated test so that a NaN start also fails; the unit's two registers must lie
    // inside the register range.
    if (!(first >= static_cast<float>(kFirstRegister) &&
          unitRegister + 1.0F <= static_cast<float>(kLastRegister)))
        return {};
    float value = 0.0F;
    if (comm.ReadFloats(address, static_cast<int>(unitRegister), 1, Exchange::Silent(1), &value) !=
        kModbusOk)
        return {};
    // The raw float is turned into its unit text by the set-up model of this family.
    return CSetUpModel(comm, family).MeasurementUnitText(value);
}

bool ReadCheckInstrument(CSerialComm& comm, int address, CheckRecord& record,
                         LiveFamilyRule& rule) {
    const LiveBlock block = ReadLiveBlock(comm, address, kCheckBlockCount);
    if (!block.readOk)
        return false;
    const int typeIndex = TypeIndex(block.At(reg::kType));
    const SetUpFamily* family = nullptr;
    if (!ScaleFamilyOf(typeIndex, rule, family))
        return false;
    record.instrumentType = TypeName(typeIndex);
    record.address = address;
    // The serial number is built from its high and low registers in the live block.
    record.serialNumber = SerialNumberText(block.At(reg::kSerialHigh), block.At(reg::kSerialLow));
    record.program = ReadProgramText(comm, address, false, kNoOwner);
    record.unit = ReadWeightUnit(comm, address, *family);
    // The register after the gross pair holds the decimals, from which the record's division is
    // derived.
    const int decimals = block.At(reg::kGross + 2);
    record.division = DivisionOfDecimals(decimals);
    return true;
}

} // namespace pondix

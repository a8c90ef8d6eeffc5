#pragma once
// What a check record says of the instrument, read from it as the instrument windows read it:
// its type, serial number and program from the live block and the program block, and the unit of
// its weights from its set-up.
#include "calibration/test_weight_check.h"
#include "instrument/live_block.h"

#include <string>

namespace pondix {

class CSerialComm;
struct SetUpFamily;

// The judging rule and the set-up of a weighing family's type index; false for a type that is no
// scale.
bool ScaleFamilyOf(int typeIndex, LiveFamilyRule& rule, const SetUpFamily*& family);

// The unit of the weights, from the family's set-up; empty when it cannot be read.
std::string ReadWeightUnit(CSerialComm& comm, int address, const SetUpFamily& family);

// Fills the record's instrument fields (type, address, serial number, program, unit) for the
// scale at the address and hands back its family's rule. False when the instrument does not
// answer or is no scale; nothing is reported.
bool ReadCheckInstrument(CSerialComm& comm, int address, CheckRecord& record, LiveFamilyRule& rule);

} // namespace pondix

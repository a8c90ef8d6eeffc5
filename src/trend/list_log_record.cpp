/*
 * Builds one live log record from a poll of the list's block. The registers go into a LiveBlock,
 * the type read from them picks its family's rule, and ClassifyLiveBlock gives the state and
 * status texts.
 */
#include "trend/list_log_record.h"

#include "instrument/instr_list_polling.h"
#include "instrument/instrument_types.h"
#include "instrument/live_block.h"

namespace pondix {
namespace {

// How a line judges an instrument of its type: the windows' rule of its family.
LiveFamilyRule RuleOf(int typeIndex) {
    switch (FamilyOf(typeIndex)) {
    case Family::Orv:
        return kOrvRule;
    case Family::Zun:
        return kZunRule;
    default:
        // Families other than Orv and Zun get a rule of their own family that carries kMivRule's
        // wrong-family text.
        return {FamilyOf(typeIndex), kMivRule.wrongFamilyTextId, false};
    }
}

} // namespace

LiveLogRecord ListLogRecord(int address, bool readOk, const std::uint16_t* registers,
                            std::chrono::system_clock::time_point time) {
    LiveLogRecord record;
    record.time = time;
    record.address = address;
    LiveBlock block;
    block.readOk = readOk;
    if (readOk)
        block.registers.assign(registers, registers + kPollRegisterCount);
    // A failed read leaves the type index at 0 and the type field empty.
    const int typeIndex = readOk ? TypeIndex(block.At(reg::kType)) : 0;
    if (readOk)
        record.type = TypeName(typeIndex);
    const LiveStatus status = ClassifyLiveBlock(block, RuleOf(typeIndex));
    record.state = status.stateText;
    record.status = status.statusText;
    if (readOk && status.weightsValid && ShowsValue(typeIndex)) {
        std::string value = ValueText(block.registers.data(), true);
        // Leading blanks are stripped before the comparison with kNoValueText, so padding cannot
        // hide the no-value text.
        value.erase(0, value.find_first_not_of(' '));
        if (value != kNoValueText)
            record.value = value;
    }
    return record;
}

} // namespace pondix

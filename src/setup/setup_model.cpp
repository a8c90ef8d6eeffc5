/*
 * Holds one instrument family's set-up in memory and turns each slot into text, decimals and a
 * unit for the sheet. CSetUpModel keeps normal and special floats, batch floats, special texts and
 * strings, all sized from its SetUpFamily. Init and InitFromIdentification clear them and check
 * the identification before any read. A read is split in two: FetchSetUpGroups does the Modbus
 * requests from a ReadPlan snapshot and returns a SetUpReading, then TakeReading stores what
 * arrived and reports any failure. A slot's text comes from its descriptor row, resolved through
 * the family's dependent rules, and those rules read their source values relative to the slot's
 * base.
 */
#include "setup/setup_model.h"

#include "instrument/code_page_codec.h"
#include "instrument/instrument_ops.h"
#include "instrument/register_formats.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace pondix {
namespace {

// Passed as the retry count in the Exchange of every fetch.
constexpr int kReadRetries = 2;
// A special parameter's decimals come from the instrument; a value is never printed with more.
constexpr int kMaxShownDecimals = 9;
// Returned by Truncated for a value that cannot be an index. It is the lowest int64, so adding it
// to a choice id falls below the first id.
constexpr std::int64_t kNotANumber = std::numeric_limits<std::int64_t>::min();
// How deep one rule may lead to another (a level that follows level 1, and no further).
constexpr int kMaxRuleDepth = 2;
// Stands for any slot outside a table. Its kind is kKindUnused and its other fields are zero, so
// GetLabel gives an empty label and UnitOf no unit.
constexpr SetUpParamDescr kEndRow{0, kKindUnused, 0, 0, 0};

// Values serve as choice index or selector truncated towards zero; a value no index can be (not
// finite, or beyond any table) selects nothing.
std::int64_t Truncated(float value) {
    // The 1e15 bound keeps the cast to int64 defined. Truncation goes toward zero: 2.9F gives 2,
    // and -0.5F gives 0, so a slightly negative value still selects index 0.
    if (!std::isfinite(value) || std::fabs(value) > 1.0e15F)
        return kNotANumber;
    return static_cast<std::int64_t>(value);
}

std::string Printed(float value, int decimals, bool atLeastFourDigits) {
    // The zero-padded form, used for password slots, pads to width four. With 0 decimals, 42
    // prints as "0042", while 12345 stays "12345".
    const char* format = atLeastFourDigits ? "%04.*f" : "%.*f";
    const double v = value;
    // The first call, with a null buffer, only measures. The buffer gets one more byte for the
    // terminator snprintf writes, and resize drops that byte.
    const int length = std::snprintf(nullptr, 0, format, decimals, v);
    // A negative length means the formatting failed, and an empty text is returned.
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, decimals, v);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The row of a slot; the end row stands for any slot outside the table.
const SetUpParamDescr& RowOf(std::span<const SetUpParamDescr> table, int slotCount, int slot) {
    // Checked against both the slot count and the table size, so neither limit alone can let a
    // slot index past the table.
    if (slot < 0 || slot >= slotCount || static_cast<std::size_t>(slot) >= table.size())
        return kEndRow;
    return table[static_cast<std::size_t>(slot)];
}

// The number of decimals a shown value has.
int DecimalsShown(const std::string& text) {
    // Counts the characters after the first point: "12.340" has 3, and "120" has 0.
    const auto point = text.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// The instrument's bytes up to the first zero, as a text of the program.
std::string TextUpToZero(const std::uint8_t* bytes, std::size_t from, std::size_t end) {
    std::string text;
    // Stops at the first zero byte or at end, whichever comes first, so a block without a zero
    // still ends.
    for (std::size_t i = from; i < end && bytes[i] != 0; ++i)
        text.push_back(static_cast<char>(bytes[i]));
    return FromCodePage(text);
}

} // namespace

// Each register gives two bytes, high byte first. The label is read from byte 0 and the unit from
// byte 18, each up to its first zero. The decimals are the big-endian pair at bytes 24 and 25, so
// bytes 0x00 and 0x02 give 2. valid is set to 1 whatever the bytes hold.
SpecialParamText UnpackSpecialText(const std::uint16_t* registers) {
    constexpr std::size_t kBytes = 2 * kSpecialTextRegisters;
    std::uint8_t bytes[kBytes] = {};
    for (std::size_t i = 0; i < kSpecialTextRegisters; ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(registers[i] >> 8);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(registers[i] & 0xFF);
    }
    SpecialParamText text;
    text.valid = 1;
    text.label = TextUpToZero(bytes, 0, kBytes);
    text.unit = TextUpToZero(bytes, 18, kBytes);
    text.decimals = bytes[24] << 8 | bytes[25];
    return text;
}

// strings_ is sized only here, so Clear does not touch it. A negative string count gives an empty
// vector.
CSetUpModel::CSetUpModel(CSerialComm& comm, const SetUpFamily& family)
    : comm_(comm), family_(family),
      strings_(static_cast<std::size_t>(std::max(0, family.stringSlotCount))) {
    Clear();
}

CSetUpModel::~CSetUpModel() = default;

// The text parameters are left as they are: they are empty from construction until read.
void CSetUpModel::Clear() {
    // Init sets address_ only after the identification passes. Until then ReadPlan carries 0.
    address_ = 0;
    // Special slots are cleared too. On the ORV every slot becomes 9999999.
    slots_.assign(static_cast<std::size_t>(family_.slotCount), family_.clearedValue);
    specials_.assign(static_cast<std::size_t>(family_.specialTextCount), SpecialParamText{});
    batchSlots_.assign(static_cast<std::size_t>(std::max(0, family_.batchSlotCount)),
                       family_.clearedValue);
    info_.typeIndex = 0;
    info_.rawTypeCode = 0.0F;
}

// Returns 0 when compatible, otherwise a message id. The type index is checked first and gives the
// family's wrong-type id. Next come the set-up version and the counts, where a count below zero or
// above its maximum gives kNotCompatible. Batch and string counts are checked only when the family
// has such slots.
int CSetUpModel::IncompatibilityOf(const CInstrumentInfo& info) const {
    const auto tooMany = [](int count, int max) { return count < 0 || count > max; };
    if (std::find(family_.typeIndices.begin(), family_.typeIndices.end(), info.typeIndex) ==
        family_.typeIndices.end())
        return family_.wrongTypeMessageId;
    if (info.setUpVersion != family_.setUpVersion ||
        (family_.batchSlotCount > 0 && tooMany(info.numberOfBatchSetUp, family_.maxBatchCount)) ||
        (family_.stringSlotCount > 0 &&
         tooMany(info.numberOfStringSetUp, family_.maxStringCount)) ||
        tooMany(info.numberOfNormalSetUp, family_.maxNormalCount) ||
        tooMany(info.numberOfSpecialSetUp, family_.maxSpecialCount))
        return str::kNotCompatible; // a negative count is no set-up the model can hold either
    return 0;
}

bool CSetUpModel::Init(int address, const std::string& prefix, OwnerHandle owner) {
    Clear();
    int messageId = 0;
    // A zero result from ReadFromInstrument is taken as a failed exchange. Either message is shown
    // after the caller's prefix.
    if (info_.ReadFromInstrument(comm_, address, owner) == 0)
        messageId = str::kCommunicationError;
    else
        messageId = IncompatibilityOf(info_);
    if (messageId == 0) {
        address_ = address;
        return true;
    }
    comm_.GetPrompter().ShowError(owner, prefix + LoadString(messageId));
    return false;
}

// Takes an identification read elsewhere. It shows nothing and leaves address_ at 0 from Clear,
// returning the message id for the caller to handle.
int CSetUpModel::InitFromIdentification(const CInstrumentInfo& info) {
    Clear();
    info_ = info;
    return IncompatibilityOf(info);
}

namespace {

// One group of floats in requests of at most kMaxFloatCount, each kept by its first slot.
bool FetchFloats(CSerialComm& comm, int address, int firstReg, int count, int firstSlot,
                 const Exchange& how, std::vector<std::pair<int, float>>& into,
                 ModbusResult& failure) {
    // Each float takes two registers, so each chunk starts at firstReg + 2 * done. The second
    // chunk starts 2 * kMaxFloatCount registers after the first.
    std::vector<float> values(static_cast<std::size_t>(kMaxFloatCount));
    for (int done = 0; done < count;) {
        const int n = std::min(count - done, kMaxFloatCount);
        failure = comm.ReadFloats(address, firstReg + 2 * done, n, how, values.data());
        // Stops at the first failed request. Floats from earlier chunks stay in into, and the
        // failure code stays in failure.
        if (failure != kModbusOk)
            return false;
        for (int i = 0; i < n; ++i)
            into.emplace_back(firstSlot + done + i, values[static_cast<std::size_t>(i)]);
        done += n;
    }
    return true;
}

bool FetchSpecialTexts(CSerialComm& comm, const SetUpReadPlan& plan, int count, const Exchange& how,
                       SetUpReading& reading) {
    // Text k sits kSpecialTextOffset + 2 * k registers past the first special register. k, counted
    // from 0, becomes the index into specials_ in TakeReading.
    for (int k = 0; k < count; ++k) {
        std::uint16_t block[kSpecialTextRegisters] = {};
        reading.failure = comm.ReadRegisters(
            plan.address, plan.info.firstSpecialSetUpReg + kSpecialTextOffset + 2 * k,
            kSpecialTextRegisters, how, block);
        if (reading.failure != kModbusOk)
            return false;
        reading.specialTexts.emplace_back(k, UnpackSpecialText(block));
    }
    return true;
}

bool FetchStrings(CSerialComm& comm, const SetUpReadPlan& plan, int count, const Exchange& how,
                  SetUpReading& reading) {
    int reg = plan.info.firstStringSetUpReg;
    // Reads up to kStringsPerRead strings per request into a zeroed block. reg then advances past
    // the strings just read.
    for (int done = 0; done < count;) {
        const int n = std::min(count - done, kStringsPerRead);
        std::uint16_t block[kStringsPerRead * kStringRegisters] = {};
        reading.failure = comm.ReadRegisters(plan.address, reg, n * kStringRegisters, how, block);
        if (reading.failure != kModbusOk)
            return false;
        for (int i = 0; i < n; ++i)
            reading.strings.emplace_back(
                done + i, UnpackText(block + i * kStringRegisters, kStringRegisters));
        reg += kStringRegisters * n;
        done += n;
    }
    return true;
}

} // namespace

// Works only on the plan's family, address and identification, so it needs no model. Counts are
// clamped to what the family can hold. Groups are read in order: normal, batch, special values,
// special texts, strings. The first failing group stops the rest, with its code in
// reading.failure.
SetUpReading FetchSetUpGroups(CSerialComm& comm, const SetUpReadPlan& plan,
                              const SetUpGroups& groups, bool interactive, OwnerHandle owner) {
    const Exchange how{kReadRetries, 0, interactive, owner};
    SetUpReading reading;
    // Without a family no request is made and an empty reading is returned.
    if (plan.family == nullptr)
        return reading;
    const SetUpFamily& family = *plan.family;
    const CInstrumentInfo& info = plan.info;
    // Init has checked the counts against the family's slots; a model that was not initialised
    // reads nothing.
    const int normal = std::clamp(info.numberOfNormalSetUp, 0, family.firstSpecialSlot);
    // The max(0, ...) bounds keep low <= high for clamp when a family has no batch or string
    // slots.
    const int batch = std::clamp(info.numberOfBatchSetUp, 0, std::max(0, family.batchSlotCount));
    const int special = std::clamp(info.numberOfSpecialSetUp, 0, family.specialTextCount);
    const int strings =
        std::clamp(info.numberOfStringSetUp, 0, std::max(0, family.stringSlotCount));
    const auto floats = [&](int firstReg, int count, int firstSlot,
                            std::vector<std::pair<int, float>>& into) {
        return FetchFloats(comm, plan.address, firstReg, count, firstSlot, how, into,
                           reading.failure);
    };
    // With a normal count of 0, FetchFloats makes no request and succeeds.
    if (groups.normal && !floats(info.firstNormalSetUpReg, normal, 0, reading.values))
        return reading;
    if (groups.batch && batch > 0 &&
        !floats(info.firstBatchSetUpReg, batch, 0, reading.batchValues))
        return reading;
    // Special values go into the same list as normal ones, keyed from firstSpecialSlot, so the
    // ORV's third special lands in slot 68.
    if (groups.special && special > 0 &&
        !floats(info.firstSpecialSetUpReg, special, family.firstSpecialSlot, reading.values))
        return reading;
    if (groups.specialTexts && special > 0 && !FetchSpecialTexts(comm, plan, special, how, reading))
        return reading;
    // The result is not checked because nothing follows. reading.failure still carries any failure
    // to TakeReading.
    if (groups.strings && strings > 0)
        (void)FetchStrings(comm, plan, strings, how, reading);
    return reading;
}

// Copies the address and identification as they are at the time of the call.
SetUpReadPlan CSetUpModel::ReadPlan() const {
    return {&family_, address_, info_};
}

bool CSetUpModel::TakeReading(const SetUpReading& reading, OwnerHandle owner) {
    // What was read before a failure is kept, as the values arrive.
    const auto keep = [](auto& group, const auto& pieces) {
        for (const auto& [slot, value] : pieces) {
            // Entries for slots outside a group are dropped, so a reading made with other sizes
            // cannot write past the vectors.
            if (slot >= 0 && static_cast<std::size_t>(slot) < group.size())
                group[static_cast<std::size_t>(slot)] = value;
        }
    };
    keep(slots_, reading.values);
    keep(batchSlots_, reading.batchValues);
    keep(specials_, reading.specialTexts);
    keep(strings_, reading.strings);
    // The failure is reported only after storing, so partial values remain in the model.
    if (reading.failure == kModbusOk)
        return true;
    ReportModbusFailure(comm_, reading.failure, true, owner);
    return false;
}

bool CSetUpModel::ReadGroups(const SetUpGroups& groups, bool interactive, OwnerHandle owner) {
    return TakeReading(FetchSetUpGroups(comm_, ReadPlan(), groups, interactive, owner), owner);
}

bool CSetUpModel::ReadSetup(bool readTexts, bool interactive, OwnerHandle owner) {
    // Only specialTexts is set here. The other groups keep their SetUpGroups defaults.
    return ReadGroups({.specialTexts = readTexts}, interactive, owner);
}

bool CSetUpModel::ReadSetup(bool normal, bool batch, bool strings, bool special, bool specialTexts,
                            bool interactive, OwnerHandle owner) {
    // SetUpGroups takes normal, batch, special, specialTexts, strings in that order. This
    // overload's parameters put strings third, so the order is rearranged here.
    return ReadGroups({normal, batch, special, specialTexts, strings}, interactive, owner);
}

bool CSetUpModel::ReadNormal(bool interactive, OwnerHandle owner) {
    return ReadSetup(true, false, false, false, false, interactive, owner);
}

// Reads the batch floats and, if strings is set, the string slots with them.
bool CSetUpModel::ReadBatch(bool strings, bool interactive, OwnerHandle owner) {
    return ReadSetup(false, true, strings, false, false, interactive, owner);
}

bool CSetUpModel::ReadSpecial(bool texts, bool interactive, OwnerHandle owner) {
    return ReadSetup(false, false, false, true, texts, interactive, owner);
}

bool CSetUpModel::ReadStrings(bool interactive, OwnerHandle owner) {
    return ReadSetup(false, false, true, false, false, interactive, owner);
}

bool CSetUpModel::ReadAll(bool interactive, OwnerHandle owner) {
    return ReadSetup(true, true, true, true, true, interactive, owner);
}

bool CSetUpModel::ValidSlot(int slot) const {
    return slot >= 0 && slot < family_.slotCount;
}

bool CSetUpModel::IsSpecialSlot(int slot) const {
    return slot >= family_.firstSpecialSlot &&
           slot < family_.firstSpecialSlot + family_.specialTextCount;
}

CSetUpModel::SlotRef CSetUpModel::ValueSlot(int slot) const {
    return {RowOf(family_.table, family_.slotCount, slot), slots_, slot, 0};
}

CSetUpModel::SlotRef CSetUpModel::BatchSlot(int slot) const {
    int base = 0;
    // Batch slots from firstActivitySlot on form activities of activityLength slots, and base is
    // the first slot of the activity. With a first activity slot of 10 and a length of 8, slot 27
    // gets base 27 - 17 % 8 = 26. Slots before the first activity keep base 0.
    if (family_.activityLength > 0 && slot >= family_.firstActivitySlot)
        base = slot - (slot - family_.firstActivitySlot) % family_.activityLength;
    return {RowOf(family_.batchTable, family_.batchSlotCount, slot), batchSlots_, slot, base};
}

CSetUpModel::SlotRef CSetUpModel::RefOf(SlotKey key) const {
    // A string key gets the end row and an empty value list, so ValueAt falls back to the cleared
    // value.
    static const std::vector<float> kNoValues;
    switch (key.group) {
    case SlotGroup::Batch:
        return BatchSlot(key.slot);
    case SlotGroup::String:
        return {kEndRow, kNoValues, key.slot, 0};
    case SlotGroup::Value:
        break;
    }
    return ValueSlot(key.slot);
}

float CSetUpModel::ValueAt(const SlotRef& ref, int offset) const {
    // offset counts from base. Rules pass a source slot relative to the activity, while
    // ValueTextOf passes slot - base to land on the slot itself.
    const int slot = ref.base + offset;
    if (slot < 0 || static_cast<std::size_t>(slot) >= ref.group.size())
        return family_.clearedValue;
    return ref.group[static_cast<std::size_t>(slot)];
}

const SpecialParamText& CSetUpModel::GetSpecialText(int slot) const {
    static const SpecialParamText kNone;
    if (!IsSpecialSlot(slot))
        return kNone;
    // On the ORV, slot 68 reads specials_[2].
    return specials_[static_cast<std::size_t>(slot - family_.firstSpecialSlot)];
}

void CSetUpModel::SetSpecialText(int slot, const SpecialParamText& text) {
    if (IsSpecialSlot(slot))
        specials_[static_cast<std::size_t>(slot - family_.firstSpecialSlot)] = text;
}

bool CSetUpModel::IsPasswordSlot(SlotKey key) const {
    // Only Value slots can be password slots. A batch key with the same number is not one.
    return key.group == SlotGroup::Value &&
           std::find(family_.passwordSlots.begin(), family_.passwordSlots.end(), key.slot) !=
               family_.passwordSlots.end();
}

int CSetUpModel::GetSlotRegister(SlotKey key) const {
    switch (key.group) {
    case SlotGroup::Batch:
        return GetFirstBatchReg() + 2 * key.slot;
    case SlotGroup::String:
        return GetFirstStringReg() + kStringRegisters * key.slot;
    case SlotGroup::Value:
        break;
    }
    // Slot n of a group starts 2n registers after the group's first register, and special slots
    // count from firstSpecialSlot. ORV slot 67 is therefore two registers past the first special
    // register.
    if (IsSpecialSlot(key.slot))
        return GetFirstSpecialReg() + 2 * (key.slot - family_.firstSpecialSlot);
    return GetFirstNormalReg() + 2 * key.slot;
}

// The inverse of GetSlotRegister. It checks the normal, special, batch and string groups in that
// order, and returns nullopt for a register inside a slot or outside every group.
std::optional<SlotKey> CSetUpModel::SlotAt(int reg) const {
    // The slot of a group (first register, count, registers per slot) that starts at reg, or -1.
    const auto inGroup = [reg](int first, int count, int width) {
        // long long keeps reg - first from overflowing. With a first normal register of 100,
        // register 106 is slot 3, and 107, being the second half of that float, matches nothing.
        const long long offset = static_cast<long long>(reg) - first;
        if (offset < 0 || offset % width != 0 || offset / width >= count)
            return -1;
        return static_cast<int>(offset / width);
    };
    // Each count is capped by the family's size, so a register never maps to a slot the model does
    // not hold.
    const int normal = std::min(GetNormalCount(), family_.firstSpecialSlot);
    if (const int k = inGroup(GetFirstNormalReg(), normal, 2); k >= 0)
        return SlotKey{k};
    const int special = std::min(GetSpecialCount(), family_.specialTextCount);
    if (const int k = inGroup(GetFirstSpecialReg(), special, 2); k >= 0)
        return SlotKey{family_.firstSpecialSlot + k};
    const int batch = std::min(GetBatchCount(), family_.batchSlotCount);
    if (const int k = inGroup(GetFirstBatchReg(), batch, 2); k >= 0)
        return SlotKey{SlotGroup::Batch, k};
    const int strings = std::min(GetStringCount(), family_.stringSlotCount);
    if (const int k = inGroup(GetFirstStringReg(), strings, kStringRegisters); k >= 0)
        return SlotKey{SlotGroup::String, k};
    return std::nullopt;
}

int CSetUpModel::ResolutionDecimals(int resolutionSlot) const {
    // The selector steps down by one decimal every three values. Selector 4 gives 2 decimals, so
    // 12.5 prints as "12.50". A value outside 0 to 8, including an unreadable one, gives 0
    // decimals.
    const std::int64_t v = Truncated(GetValue(resolutionSlot));
    if (v >= 0 && v <= 2)
        return 3;
    if (v >= 3 && v <= 5)
        return 2;
    if (v >= 6 && v <= 8)
        return 1;
    return 0;
}

int CSetUpModel::GetWeightDecimals() const {
    return ResolutionDecimals(family_.resolutionSlot);
}

int CSetUpModel::GetFlowRateDecimals() const {
    return ResolutionDecimals(family_.flowRateResolutionSlot);
}

std::string CSetUpModel::MeasurementUnitText(float value) const {
    const std::int64_t v = Truncated(value);
    // Selector 0 and unitTextCount + 1 give no unit. Any other value outside 1 to unitTextCount
    // gives kUnknownUnit. On the ORV, selector 5 loads string 14475.
    if (v == 0 || v == family_.unitTextCount + 1)
        return {};
    if (v >= 1 && v <= family_.unitTextCount)
        return LoadString(family_.unitTextBase + static_cast<int>(v));
    return kUnknownUnit;
}

std::string CSetUpModel::GetDisplayedUnit() const {
    return MeasurementUnitText(GetValue(family_.measurementUnitSlot));
}

std::string CSetUpModel::GetFlowRateUnit() const {
    const std::int64_t v = Truncated(GetValue(family_.flowRateUnitSlot));
    // An out-of-range or unreadable selector gives an empty unit.
    if (v < 0 || v >= static_cast<std::int64_t>(family_.flowRateUnits.size()))
        return {};
    const FlowRateUnit& unit = family_.flowRateUnits[static_cast<std::size_t>(v)];
    std::string text = LoadString(unit.textId);
    // The displayed unit is put in front only when it is at most two characters long. A longer one
    // leaves the rate text alone.
    if (unit.afterShortUnit) {
        const std::string displayed = GetDisplayedUnit();
        if (displayed.size() <= 2)
            text = displayed + text;
    }
    return text;
}

// Uses the first dependentDecimals entry of this kind. Its source selector picks from byValue, and
// otherwise applies when there is no source or the selector is out of range. The pick is either a
// count or a marker: weight or flow-rate decimals, another slot's value clamped to 0 to 9, or
// another kind's rule.
int CSetUpModel::RuleDecimals(const SlotRef& ref, std::int32_t kind, int depth) const {
    for (const DependentDecimals& rule : family_.dependentDecimals) {
        if (rule.kind != kind)
            continue;
        int decimals = rule.otherwise;
        if (rule.sourceSlot != DependentDecimals::kNoSource) {
            const std::int64_t v = Truncated(ValueAt(ref, rule.sourceSlot));
            if (v >= 0 && v < static_cast<std::int64_t>(rule.byValue.size()))
                decimals = rule.byValue[static_cast<std::size_t>(v)];
        }
        switch (decimals) {
        case DependentDecimals::kWeightDecimals:
            return GetWeightDecimals();
        case DependentDecimals::kFlowRateDecimals:
            return GetFlowRateDecimals();
        case DependentDecimals::kValueOfOther: {
            const std::int64_t d = Truncated(ValueAt(ref, rule.otherSlot));
            return d == kNotANumber
                       ? 0
                       : static_cast<int>(std::clamp<std::int64_t>(d, 0, kMaxShownDecimals));
        }
        case DependentDecimals::kAsFollowKind:
            // Following stops at kMaxRuleDepth and then falls back to weight decimals, so rules
            // that point at each other cannot recurse without end.
            return depth < kMaxRuleDepth ? RuleDecimals(ref, rule.followKind, depth + 1)
                                         : GetWeightDecimals();
        default:
            return decimals; // a number, or the free format
        }
    }
    // A kind with no rule gives 0 decimals.
    return 0; // choices, unused slots
}

int CSetUpModel::DecimalsOf(const SlotRef& ref) const {
    const std::int32_t kind = ref.row.kind;
    // Kinds in the fixed range are the count itself, so the ORV password's kind 0 prints as a
    // whole number.
    if (kind >= 0 && kind <= kKindFixedDecimalsLast)
        return kind;
    if (kind == kKindWeight)
        return GetWeightDecimals();
    if (kind == kKindWeightPlusOne)
        return GetWeightDecimals() + 1;
    // The count comes from the instrument's text block and is clamped so that a large value cannot
    // ask for more than 9 digits.
    if (kind == kKindSpecial)
        return std::clamp(GetSpecialText(ref.slot).decimals, 0, kMaxShownDecimals);
    return RuleDecimals(ref, kind, 0);
}

std::string CSetUpModel::ValueTextOf(const SlotRef& ref, bool password) const {
    const float value = ValueAt(ref, ref.slot - ref.base);
    // The value is an index counted from firstChoiceId. With ids 14450 to 14454, value 2 loads
    // 14452, while value 5 and negative values give kUnknownChoice.
    if (ref.row.kind == kKindChoice) {
        const std::int64_t index = Truncated(value);
        if (index == kNotANumber)
            return kUnknownChoice;
        const std::int64_t id = ref.row.firstChoiceId + index;
        if (id < ref.row.firstChoiceId || id > ref.row.lastChoiceId)
            return kUnknownChoice;
        return LoadString(static_cast<int>(id));
    }
    const int decimals = DecimalsOf(ref);
    // Free format prints the family's number of significant digits instead of a fixed count.
    if (decimals == DependentDecimals::kFreeFormat)
        return FormatSignificant(value, family_.freeFormatDigits);
    return Printed(value, decimals, password);
}

// Works like RuleDecimals for units. The first rule for the code picks from byValue by its source
// selector, and otherwise applies out of range. A marker becomes no unit, the displayed unit, the
// flow-rate unit, the unknown unit, another slot's measurement unit or another code's rule. Any
// other pick is loaded as a string id.
std::string CSetUpModel::RuleUnit(const SlotRef& ref, std::int32_t unitCode, int depth) const {
    for (const DependentUnit& rule : family_.dependentUnits) {
        if (rule.unitCode != unitCode)
            continue;
        int unit = rule.otherwise;
        const std::int64_t v = Truncated(ValueAt(ref, rule.sourceSlot));
        if (v >= 0 && v < static_cast<std::int64_t>(rule.byValue.size()))
            unit = rule.byValue[static_cast<std::size_t>(v)];
        switch (unit) {
        case DependentUnit::kNone:
            return {};
        case DependentUnit::kDisplayed:
            return GetDisplayedUnit();
        case DependentUnit::kFlowRate:
            return GetFlowRateUnit();
        case DependentUnit::kUnknown:
            return kUnknownUnit;
        case DependentUnit::kUnitOfOther:
            return MeasurementUnitText(ValueAt(ref, rule.otherSlot));
        case DependentUnit::kAsFollowCode:
            return depth < kMaxRuleDepth ? RuleUnit(ref, rule.followCode, depth + 1)
                                         : std::string(kUnknownUnit);
        default:
            return LoadString(unit);
        }
    }
    // A code without a rule is itself loaded as a string id.
    return LoadString(unitCode);
}

// The displayed and no-unit codes are handled before the rules. Code 0, as in the end row, also
// means no unit.
std::string CSetUpModel::UnitOf(const SlotRef& ref) const {
    const std::int32_t code = ref.row.unitCode;
    if (code == family_.displayedUnitCode)
        return GetDisplayedUnit();
    if (code == family_.noUnitCode || code == 0)
        return {};
    return RuleUnit(ref, code, 0);
}

// ---- Every slot by its key

float CSetUpModel::GetValue(SlotKey key) const {
    switch (key.group) {
    case SlotGroup::Batch:
        break;
    case SlotGroup::String:
        return 0.0F;
    case SlotGroup::Value:
        return ValidSlot(key.slot) ? slots_[static_cast<std::size_t>(key.slot)]
                                   : family_.clearedValue;
    }
    // Batch keys index batchSlots_ directly, and out-of-range slots give the cleared value.
    if (key.slot < 0 || static_cast<std::size_t>(key.slot) >= batchSlots_.size())
        return family_.clearedValue;
    return batchSlots_[static_cast<std::size_t>(key.slot)];
}

void CSetUpModel::SetValue(SlotKey key, float value) {
    std::vector<float>* group = nullptr;
    switch (key.group) {
    case SlotGroup::Batch:
        group = &batchSlots_;
        break;
    case SlotGroup::String:
        return;
    case SlotGroup::Value:
        group = &slots_;
        break;
    }
    // String keys return before this point, so group is set. Out-of-range slots are ignored.
    if (key.slot >= 0 && static_cast<std::size_t>(key.slot) < group->size())
        (*group)[static_cast<std::size_t>(key.slot)] = value;
}

std::string CSetUpModel::GetValueText(SlotKey key) const {
    if (key.group == SlotGroup::String) {
        if (key.slot < 0 || static_cast<std::size_t>(key.slot) >= strings_.size())
            return {};
        return strings_[static_cast<std::size_t>(key.slot)];
    }
    // Password slots are printed with four-digit zero padding.
    return ValueTextOf(RefOf(key), IsPasswordSlot(key));
}

// Only string slots take text. Other keys are ignored.
void CSetUpModel::SetText(SlotKey key, const std::string& text) {
    if (key.group == SlotGroup::String && key.slot >= 0 &&
        static_cast<std::size_t>(key.slot) < strings_.size())
        strings_[static_cast<std::size_t>(key.slot)] = text;
}

std::string CSetUpModel::GetLabel(SlotKey key, bool activityNumber) const {
    const int slot = key.slot;
    switch (key.group) {
    case SlotGroup::String:
        if (slot < 0 || slot >= family_.stringSlotCount)
            return {};
        return LoadString(family_.stringLabelBase + slot);
    case SlotGroup::Batch: {
        const SetUpParamDescr& row = BatchSlot(slot).row;
        std::string label = row.labelId == 0 ? std::string() : LoadString(row.labelId);
        // Labels inside an activity get the activity number, counted from 1. With a first activity
        // slot of 10 and a length of 8, slot 27 is in activity 3 and its label starts with "3:".
        if (activityNumber && family_.activityLength > 0 && slot >= family_.firstActivitySlot &&
            slot < family_.batchSlotCount) {
            const int activity = (slot - family_.firstActivitySlot) / family_.activityLength + 1;
            label = std::to_string(activity) + ":" + label;
        }
        return label;
    }
    case SlotGroup::Value:
        break;
    }
    const SetUpParamDescr& row = ValueSlot(slot).row;
    // Special slots use the label from the instrument, which stays empty until the special texts
    // are read.
    if (row.kind == kKindSpecial)
        return GetSpecialText(slot).label;
    return row.labelId == 0 ? std::string() : LoadString(row.labelId);
}

std::string CSetUpModel::GetUnit(SlotKey key) const {
    if (key.group == SlotGroup::String)
        return {};
    const SlotRef ref = RefOf(key);
    // The units of special slots also come from the instrument's text block.
    if (key.group == SlotGroup::Value && ref.row.kind == kKindSpecial)
        return GetSpecialText(key.slot).unit;
    return UnitOf(ref);
}

int CSetUpModel::GetDecimals(SlotKey key) const {
    if (key.group == SlotGroup::String)
        return 0;
    const SlotRef ref = RefOf(key);
    const int decimals = DecimalsOf(ref);
    // In free format the decimals are counted in the printed text, so "0.125" gives 3.
    return decimals == DependentDecimals::kFreeFormat ? DecimalsShown(ValueTextOf(ref, false))
                                                      : decimals;
}

bool CSetUpModel::IsChoice(SlotKey key) const {
    // The row comes from the key's own table. String keys get the end row.
    return RefOf(key).row.kind == kKindChoice;
}

int CSetUpModel::GetChoiceFirst(SlotKey key) const {
    return RefOf(key).row.firstChoiceId;
}

int CSetUpModel::GetChoiceLast(SlotKey key) const {
    return RefOf(key).row.lastChoiceId;
}

} // namespace pondix

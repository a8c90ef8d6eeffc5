#include "setup/setup_model.h"

#include "instrument/instrument_ops.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace pondix {
namespace {

constexpr int kReadRetries = 2;
// A special parameter's decimals come from the instrument; a value is never printed with more.
constexpr int kMaxShownDecimals = 9;
constexpr std::int64_t kNotANumber = std::numeric_limits<std::int64_t>::min();

// Values serve as choice index or selector truncated towards zero; a value no index can be (not
// finite, or beyond any table) selects nothing.
std::int64_t Truncated(float value) {
    if (!std::isfinite(value) || std::fabs(value) > 1.0e15F)
        return kNotANumber;
    return static_cast<std::int64_t>(value);
}

std::string Printed(float value, int decimals, bool atLeastFourDigits) {
    const char* format = atLeastFourDigits ? "%04.*f" : "%.*f";
    const double v = value;
    const int length = std::snprintf(nullptr, 0, format, decimals, v);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, decimals, v);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string TextUpToZero(const std::uint8_t* bytes, std::size_t from, std::size_t end) {
    std::string text;
    for (std::size_t i = from; i < end && bytes[i] != 0; ++i)
        text.push_back(static_cast<char>(bytes[i]));
    return text;
}

} // namespace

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

CSetUpModel::CSetUpModel(CSerialComm& comm, const SetUpFamily& family)
    : comm_(comm), family_(family) {
    Clear();
}

CSetUpModel::~CSetUpModel() = default;

void CSetUpModel::Clear() {
    address_ = 0;
    slots_.assign(static_cast<std::size_t>(family_.slotCount), family_.clearedValue);
    specials_.assign(static_cast<std::size_t>(family_.specialTextCount), SpecialParamText{});
    info_.typeIndex = 0;
    info_.rawTypeCode = 0.0F;
}

int CSetUpModel::Init(int address, const std::string& prefix, OwnerHandle owner) {
    Clear();
    int messageId = 0;
    if (info_.ReadFromInstrument(comm_, address, owner) == 0) {
        messageId = str::kCommunicationError;
    } else if (std::find(family_.typeIndices.begin(), family_.typeIndices.end(), info_.typeIndex) ==
               family_.typeIndices.end()) {
        messageId = family_.wrongTypeMessageId;
    } else if (info_.setUpVersion != family_.setUpVersion ||
               info_.numberOfNormalSetUp > family_.maxNormalCount ||
               info_.numberOfSpecialSetUp > family_.maxSpecialCount ||
               info_.numberOfNormalSetUp < 0 || info_.numberOfSpecialSetUp < 0) {
        // A negative count is no set-up the model can hold either.
        messageId = str::kNotCompatible;
    } else {
        address_ = address;
        return 1;
    }
    comm_.GetPrompter().ShowError(owner, prefix + LoadString(messageId));
    return 0;
}

bool CSetUpModel::ReadGroup(int firstReg, int count, int firstSlot, const Exchange& how) {
    int reg = firstReg;
    int slot = firstSlot;
    for (int done = 0; done < count;) {
        const int n = std::min(count - done, kMaxFloatCount);
        const ModbusResult result = comm_.ReadFloats(address_, reg, n, how, slots_.data() + slot);
        if (result != kModbusOk) {
            ReportModbusFailure(comm_, result, true, how.owner);
            return false;
        }
        reg += 2 * n;
        slot += n;
        done += n;
    }
    return true;
}

int CSetUpModel::ReadSetup(bool readTexts, bool interactive, OwnerHandle owner) {
    const Exchange how{kReadRetries, 0, interactive, owner};
    // Init has checked the counts against the family's slots; a model that was not initialised
    // reads nothing.
    const int normal = std::clamp(GetNormalCount(), 0, family_.firstSpecialSlot);
    const int special = std::clamp(GetSpecialCount(), 0, family_.specialTextCount);
    if (!ReadGroup(GetFirstNormalReg(), normal, 0, how))
        return 0;
    if (special == 0)
        return 1;
    if (!ReadGroup(GetFirstSpecialReg(), special, family_.firstSpecialSlot, how))
        return 0;
    if (!readTexts)
        return 1;
    for (int k = 0; k < special; ++k) {
        std::uint16_t block[kSpecialTextRegisters] = {};
        const ModbusResult result =
            comm_.ReadRegisters(address_, GetFirstSpecialReg() + kSpecialTextOffset + 2 * k,
                                kSpecialTextRegisters, how, block);
        if (result != kModbusOk) {
            ReportModbusFailure(comm_, result, true, owner);
            return 0;
        }
        specials_[static_cast<std::size_t>(k)] = UnpackSpecialText(block);
    }
    return 1;
}

bool CSetUpModel::ValidSlot(int slot) const {
    return slot >= 0 && slot < family_.slotCount;
}

bool CSetUpModel::IsSpecialSlot(int slot) const {
    return slot >= family_.firstSpecialSlot &&
           slot < family_.firstSpecialSlot + family_.specialTextCount;
}

const SetUpParamDescr& CSetUpModel::Row(int slot) const {
    // The end row stands for any slot outside the table.
    static constexpr SetUpParamDescr kEndRow{0, kKindUnused, 0, 0, 0};
    if (!ValidSlot(slot) || static_cast<std::size_t>(slot) >= family_.table.size())
        return kEndRow;
    return family_.table[static_cast<std::size_t>(slot)];
}

float CSetUpModel::GetValue(int slot) const {
    return ValidSlot(slot) ? slots_[static_cast<std::size_t>(slot)] : family_.clearedValue;
}

void CSetUpModel::SetValue(int slot, float value) {
    if (ValidSlot(slot))
        slots_[static_cast<std::size_t>(slot)] = value;
}

const SpecialParamText& CSetUpModel::GetSpecialText(int slot) const {
    static const SpecialParamText kNone;
    if (!IsSpecialSlot(slot))
        return kNone;
    return specials_[static_cast<std::size_t>(slot - family_.firstSpecialSlot)];
}

void CSetUpModel::SetSpecialText(int slot, const SpecialParamText& text) {
    if (IsSpecialSlot(slot))
        specials_[static_cast<std::size_t>(slot - family_.firstSpecialSlot)] = text;
}

int CSetUpModel::GetSlotRegister(int slot) const {
    if (IsSpecialSlot(slot))
        return GetFirstSpecialReg() + 2 * (slot - family_.firstSpecialSlot);
    return GetFirstNormalReg() + 2 * slot;
}

int CSetUpModel::GetWeightDecimals() const {
    const std::int64_t v = Truncated(GetValue(family_.resolutionSlot));
    if (v >= 0 && v <= 2)
        return 3;
    if (v >= 3 && v <= 5)
        return 2;
    if (v >= 6 && v <= 8)
        return 1;
    return 0;
}

std::string CSetUpModel::GetDisplayedUnit() const {
    const std::int64_t v = Truncated(GetValue(family_.measurementUnitSlot));
    if (v == 0 || v == family_.unitTextCount + 1)
        return {};
    if (v >= 1 && v <= family_.unitTextCount)
        return LoadString(family_.unitTextBase + static_cast<int>(v));
    return kUnknownUnit;
}

int CSetUpModel::GetDecimals(int slot) const {
    const std::int32_t kind = Row(slot).kind;
    if (kind >= 0 && kind <= kKindFixedDecimalsLast)
        return kind;
    if (kind == kKindWeight)
        return GetWeightDecimals();
    if (kind == kKindWeightPlusOne)
        return GetWeightDecimals() + 1;
    if (kind == kKindSpecial)
        return std::clamp(GetSpecialText(slot).decimals, 0, kMaxShownDecimals);
    for (const DependentDecimals& rule : family_.dependentDecimals) {
        if (rule.kind != kind)
            continue;
        const std::int64_t v = Truncated(GetValue(rule.sourceSlot));
        if (v < 0 || v >= static_cast<std::int64_t>(rule.byValue.size()))
            return rule.otherwise;
        const int decimals = rule.byValue[static_cast<std::size_t>(v)];
        return decimals == DependentDecimals::kWeightDecimals ? GetWeightDecimals() : decimals;
    }
    return 0; // choices, unused slots
}

int CSetUpModel::IsChoice(int slot) const {
    return Row(slot).kind == kKindChoice ? 1 : 0;
}

int CSetUpModel::GetChoiceFirst(int slot) const {
    return Row(slot).firstChoiceId;
}

int CSetUpModel::GetChoiceLast(int slot) const {
    return Row(slot).lastChoiceId;
}

std::string CSetUpModel::GetValueText(int slot) const {
    const SetUpParamDescr& row = Row(slot);
    const float value = GetValue(slot);
    if (row.kind == kKindChoice) {
        const std::int64_t index = Truncated(value);
        if (index == kNotANumber)
            return kUnknownChoice;
        const std::int64_t id = row.firstChoiceId + index;
        if (id < row.firstChoiceId || id > row.lastChoiceId)
            return kUnknownChoice;
        return LoadString(static_cast<int>(id));
    }
    const bool password = std::find(family_.passwordSlots.begin(), family_.passwordSlots.end(),
                                    slot) != family_.passwordSlots.end();
    return Printed(value, GetDecimals(slot), password);
}

std::string CSetUpModel::GetLabel(int slot) const {
    const SetUpParamDescr& row = Row(slot);
    if (row.kind == kKindSpecial)
        return GetSpecialText(slot).label;
    return row.labelId == 0 ? std::string() : LoadString(row.labelId);
}

std::string CSetUpModel::GetUnit(int slot) const {
    const SetUpParamDescr& row = Row(slot);
    if (row.kind == kKindSpecial)
        return GetSpecialText(slot).unit;
    if (row.unitCode == family_.displayedUnitCode)
        return GetDisplayedUnit();
    if (row.unitCode == family_.noUnitCode || row.unitCode == 0)
        return {};
    for (const DependentUnit& rule : family_.dependentUnits) {
        if (rule.unitCode != row.unitCode)
            continue;
        const std::int64_t v = Truncated(GetValue(rule.sourceSlot));
        if (v < 0 || v >= static_cast<std::int64_t>(rule.byValue.size()))
            return kUnknownUnit;
        const int unit = rule.byValue[static_cast<std::size_t>(v)];
        if (unit == DependentUnit::kDisplayed)
            return GetDisplayedUnit();
        return unit == DependentUnit::kNone ? std::string() : LoadString(unit);
    }
    return LoadString(row.unitCode);
}

} // namespace pondix

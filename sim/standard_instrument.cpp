/*
 * Simulates one instrument of a type profile behind its register map. The constructor defines the
 * register areas and command coils, then writes the identification, the delivered set-up, any
 * special parameters, the type code and the serial number. Before each read, OnRead refreshes
 * state, status, live values, the program information blocks and the special texts keyed by the
 * start register. Writes go through CheckWrite, which hands the boot loader and default set-up key
 * areas to bootLoader_ and turns its effects into states; OnWritten reports set-up changes.
 * SetupRanges lists the set-up registers in a fixed order, which SetupCommand uses to save and
 * restore them. The public setters and getters lock mutex_, while the hooks and helpers they reach
 * take no lock.
 */
#include "sim/families.h"

#include "instrument/code_page_codec.h"
#include "instrument/register_formats.h"
#include "sim/type_profiles.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace pondix::sim {

namespace {

// Going through unsigned char keeps bytes of 0x80 and above from sign-extending into the high
// byte.
std::uint16_t Pair(char high, char low) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(high) << 8 |
                                      static_cast<unsigned char>(low));
}

// Register i of a program information block: bytes 2i and 2i + 1, high byte first.
std::uint16_t BlockRegister(const Bytes& block, int i) {
    const auto at = static_cast<std::size_t>(2 * i);
    // Register 22 is bytes 44-45, the block's checksum.
    return static_cast<std::uint16_t>(block[at] << 8 | block[at + 1]);
}

} // namespace

// The serial is 1,200,000 + (type code % 1000) x 100 + address: type 2345 at address 7 gives
// 1,234,507.
StandardInstrument::StandardInstrument(const TypeProfile& profile, int address)
    : profile_(profile), address_(address),
      serial_(static_cast<std::uint32_t>(1'200'000 + profile.typeCode % 1000 * 100 + address)),
      bootLoader_(ApplicationFacts(profile), BootLoaderFacts(profile)) {
    DefineArea(reg::kLiveBlock, reg::kLiveBlockCount, false);
    DefineArea(reg::kIdentification, 10, false);
    DefineArea(reg::kSetupGroups, 30, false);
    // Memory size, boot loader block and application block.
    DefineArea(reg::kMemorySize, reg::kProgramBlock + reg::kProgramBlockCount - reg::kMemorySize,
               false);
    DefineArea(reg::kScratch, reg::kScratchCount, true);
    for (const int keyArea : {reg::kBootInitiation, reg::kBootErase, reg::kBootRestart})
        DefineArea(keyArea, 4, true);
    DefineArea(reg::kBootProgram, reg::kBootProgramCount, true);
    // Only types that take their own default set-up key get this register.
    if (HasDefaultSetUpRegister())
        DefineArea(reg::kDefaultSetUpKey, 4, true);
    DefineCommand(command::kStart);
    // options_, the announced set-up and specialOffset_ must be set before WriteIdentification
    // below, which reads them.
    options_ = profile.options;
    announcedVersion_ = profile.normalSetupCount > 0 ? kSetupVersion : 0.0F;
    announcedNormalCount_ = profile.normalSetupCount;
    specialOffset_ = profile.specialSetupOffset;
    if (profile.normalSetupCount > 0) {
        // Two registers per normal parameter, each holding a float.
        DefineArea(reg::kFirstNormalSetup, 2 * profile.normalSetupCount, true);
        for (const int coil :
             {command::kEnterRemoteSetup, command::kEnterRemoteRestore, command::kSaveAndExitSetup,
              command::kExitSetupWithoutSave, command::kCheckSetup})
            DefineCommand(coil);
    }
    if (profile.levelEntry)
        DefineArea(reg::kLevel1, 4, true);
    WriteIdentification();
    WriteDeliveredSetup(address);
    // SetSpecialGroup defines the special areas and writes the identification again with the
    // special count.
    if (const auto* specials = DeliveredSpecialsOf(profile.typeCode))
        SetSpecialGroup(profile.specialSetupOffset, *specials);
    Put(reg::kTypeCode, profile.typeCode);
    // The serial is split into two words: 1,234,507 is 0x12D64B, high 0x0012, low 0xD64B.
    Put(reg::kSerialHigh, static_cast<std::uint16_t>(serial_ >> 16));
    Put(reg::kSerialLow, static_cast<std::uint16_t>(serial_ & 0xFFFF));
}

void StandardInstrument::WriteIdentification() {
    const bool setup = profile_.normalSetupCount > 0;
    const float firstNormal = setup ? static_cast<float>(FirstNormalSetup()) : 0.0F;
    const float firstSpecial = setup ? static_cast<float>(FirstSpecialSetup()) : 0.0F;
    // Floats take two registers each; identification + 6 is not written here.
    PutFloat(reg::kIdentification, profile_.typeCode);
    PutFloat(reg::kIdentification + 2, profile_.programNumber);
    PutFloat(reg::kIdentification + 4, profile_.programVersion);
    PutFloat(reg::kIdentification + 8, static_cast<float>(serial_));
    // Fifteen floats fill the 30 registers of the set-up groups area. Without normal set-ups, the
    // first normal and first special entries and both versions are 0.
    const float groups[15] = {options_,
                              static_cast<float>(firstBatch_),
                              static_cast<float>(batchCount_),
                              static_cast<float>(firstString_),
                              static_cast<float>(stringCount_),
                              firstNormal,
                              static_cast<float>(announcedNormalCount_),
                              firstSpecial,
                              static_cast<float>(specials_.size()),
                              0.0F,
                              0.0F,
                              0.0F,
                              announcedVersion_,
                              setup ? kSetupDataVersion : 0.0F,
                              0.0F};
    for (int i = 0; i < 15; ++i)
        PutFloat(reg::kSetupGroups + 2 * i, groups[i]);
    // Loaded fields are written last, so they override the values computed above.
    for (const auto& [field, value] : loadedIdentification_)
        PutFloat(field, value);
}

// Only the serial and the batch and string group positions and counts change the instrument. Every
// loaded field is written back as a float by WriteIdentification, and it stays so on later
// rewrites.
void StandardInstrument::LoadIdentification(const std::vector<std::pair<int, float>>& fields) {
    std::lock_guard lock(mutex_);
    int firstBatch = firstBatch_;
    int batchCount = batchCount_;
    int firstString = firstString_;
    int stringCount = stringCount_;
    for (const auto& [field, value] : fields) {
        // The value is truncated: 3.9 gives a count of 3.
        const auto whole = static_cast<int>(value);
        if (field == reg::kIdentification + 8)
            serial_ = static_cast<std::uint32_t>(value);
        else if (field == reg::kSetupGroups + 2)
            firstBatch = whole;
        else if (field == reg::kSetupGroups + 4)
            batchCount = whole;
        else if (field == reg::kSetupGroups + 6)
            firstString = whole;
        else if (field == reg::kSetupGroups + 8)
            stringCount = whole;
    }
    // Groups are rebuilt only when a figure changed, since rebuilding zeroes their registers.
    if (firstBatch != firstBatch_ || batchCount != batchCount_)
        SetBatchGroup(firstBatch, batchCount);
    if (firstString != firstString_ || stringCount != stringCount_)
        SetStringGroup(firstString, std::vector<std::string>(
                                        static_cast<std::size_t>(std::max(0, stringCount))));
    Put(reg::kSerialHigh, static_cast<std::uint16_t>(serial_ >> 16));
    Put(reg::kSerialLow, static_cast<std::uint16_t>(serial_ & 0xFFFF));
    loadedIdentification_ = fields;
    WriteIdentification();
}

bool StandardInstrument::IsSetupRegister(int reg) const {
    std::lock_guard lock(mutex_);
    // Each range is half-open, and an empty group has size 0, so it matches no register.
    for (const auto& [first, size] : SetupRanges()) {
        if (reg >= first && reg < first + size)
            return true;
    }
    return false;
}

void StandardInstrument::WriteDeliveredSetup(int address) {
    // Every normal parameter starts as a float; the ORV family has its delivered set-up.
    for (int slot = 0; slot < profile_.normalSetupCount; ++slot)
        PutFloat(reg::kFirstNormalSetup + 2 * slot, 0.0F);
    const DeliveredSetup* delivered = DeliveredSetupOf(profile_.typeCode);
    if (delivered == nullptr)
        return;
    const auto regOf = [](int slot) { return reg::kFirstNormalSetup + 2 * slot; };
    // Stops at whichever is shorter, the profile's count or the delivered values.
    for (int slot = 0;
         slot < profile_.normalSetupCount && slot < static_cast<int>(delivered->values.size());
         ++slot) {
        const SetupDefault& value = delivered->values[static_cast<std::size_t>(slot)];
        PutFloat(regOf(slot), value.value);
        if (value.choices > 0)
            AddChoice(regOf(slot), value.choices);
    }
    for (const SetupRange& range : delivered->ranges)
        AddFloatRange(regOf(range.slot), range.min, range.max);
    const auto capacity = static_cast<float>(profile_.capacity);
    // These four slots are written last, so the instrument's own address and capacity replace the
    // delivered values there.
    PutFloat(regOf(delivered->addressSlot), static_cast<float>(address));
    PutFloat(regOf(delivered->capacitySlot), capacity);
    PutFloat(regOf(delivered->rangeHighSlot), capacity);
    // Resolution choices run 0.001, 0.002, 0.005, 0.01, ...: 1 digit of the decimals.
    PutFloat(regOf(delivered->resolutionSlot),
             static_cast<float>(3 * (3 - std::min(profile_.decimals, 3))));
}

std::uint32_t StandardInstrument::SerialNumber() const {
    return serial_;
}

void StandardInstrument::SetState(std::uint16_t value) {
    std::lock_guard lock(mutex_);
    state_ = value;
}

std::uint16_t StandardInstrument::State() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void StandardInstrument::SetStatus(std::uint16_t value) {
    std::lock_guard lock(mutex_);
    status_ = value;
}

std::uint16_t StandardInstrument::Status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::uint16_t StandardInstrument::OnCommand(int coil, bool on) {
    if (!on)
        return 0; // a command coil acts when forced on; off is taken and changes nothing
    if (coil == command::kEnterRemoteSetup || coil == command::kEnterRemoteRestore ||
        coil == command::kSaveAndExitSetup || coil == command::kExitSetupWithoutSave ||
        coil == command::kCheckSetup)
        return SetupCommand(coil);
    if (coil == command::kStart) {
        // Start is taken only while waiting for start; other coils with no action of their own
        // return 0.
        if (state_ != state::kWaitForStart)
            return command_error::kWrongState;
        state_ = state::kNormal;
    }
    return 0;
}

void StandardInstrument::OnRead(int reg, int count) {
    // State and status are copied into their registers before every read, so a read always sees
    // the current values.
    Put(reg::kState, state_);
    Put(reg::kStatus, status_);
    RefreshLive();
    PutProgramInformation(reg, count);
    // The special texts are keyed by the register a read starts at: block k at + 2k.
    const int textBase = FirstSpecialSetup() + kSpecialTextOffset;
    // A read at textBase + 4 with count up to kSpecialTextRegisters gets special 2. Odd offsets,
    // reads below textBase and larger counts return above.
    const int k = (reg - textBase) / 2;
    if (specials_.empty() || reg < textBase || (reg - textBase) % 2 != 0 ||
        k >= static_cast<int>(specials_.size()) || count > kSpecialTextRegisters)
        return;
    const SpecialParameter& special = specials_[static_cast<std::size_t>(k)];
    // Text block layout: label in bytes 0-16 with 17 left zero, unit in 18-22 with 23 zero,
    // decimals in 24-25 high byte first.
    std::uint8_t bytes[2 * kSpecialTextRegisters] = {};
    const std::string label = ToCodePage(special.label).bytes;
    const std::string unit = ToCodePage(special.unit).bytes;
    std::copy_n(label.begin(), std::min<std::size_t>(label.size(), 17), bytes);
    std::copy_n(unit.begin(), std::min<std::size_t>(unit.size(), 5), bytes + 18);
    bytes[24] = static_cast<std::uint8_t>(special.decimals >> 8 & 0xFF);
    bytes[25] = static_cast<std::uint8_t>(special.decimals & 0xFF);
    // The whole text block is written from reg, even when the read asked for fewer registers.
    for (int i = 0; i < kSpecialTextRegisters; ++i)
        Put(reg + i, Pair(static_cast<char>(bytes[2 * i]), static_cast<char>(bytes[2 * i + 1])));
}

void StandardInstrument::OnWritten(int reg, int count) {
    for (const auto& [first, size] : SetupRanges()) {
        // [reg, reg + count) is tested for overlap with each range, so a write touching several
        // groups calls OnSetupChanged only once.
        if (reg < first + size && reg + count > first) {
            OnSetupChanged();
            return;
        }
    }
}

int StandardInstrument::FirstNormalSetup() const {
    return reg::kFirstNormalSetup;
}

int StandardInstrument::FirstSpecialSetup() const {
    // The special group lies specialOffset_ registers after the first normal parameter.
    return reg::kFirstNormalSetup + specialOffset_;
}

int StandardInstrument::FirstBatchSetup() const {
    std::lock_guard lock(mutex_);
    return firstBatch_;
}

int StandardInstrument::FirstStringSetup() const {
    std::lock_guard lock(mutex_);
    return firstString_;
}

void StandardInstrument::SetBatchGroup(int firstReg, int count) {
    std::lock_guard lock(mutex_);
    // A count of 0 or less leaves no group: first register 0, count 0.
    firstBatch_ = count > 0 ? firstReg : 0;
    batchCount_ = std::max(0, count);
    if (batchCount_ > 0)
        DefineArea(firstBatch_, 2 * batchCount_, true);
    for (int b = 0; b < batchCount_; ++b)
        PutFloat(firstBatch_ + 2 * b, 0.0F);
    WriteIdentification();
}

void StandardInstrument::SetStringGroup(int firstReg, const std::vector<std::string>& strings) {
    std::lock_guard lock(mutex_);
    stringCount_ = static_cast<int>(strings.size());
    firstString_ = stringCount_ > 0 ? firstReg : 0;
    if (stringCount_ > 0)
        DefineArea(firstString_, kSetupStringRegisters * stringCount_, true);
    for (int s = 0; s < stringCount_; ++s)
        PutSetupString(s, strings[static_cast<std::size_t>(s)]);
    WriteIdentification();
}

// The texts of the simulator are UTF-8 and held in the instruments' code page, as the special
// parameters' labels and units are.
void StandardInstrument::PutSetupString(int slot, const std::string& text) {
    // Slots outside the group are ignored; the caller holds mutex_.
    if (slot < 0 || slot >= stringCount_)
        return;
    const std::string bytes = ToCodePage(text).bytes;
    // Text is padded with zeros and cut at 2 x kSetupStringRegisters bytes, two characters to a
    // register, high byte first.
    const auto at = [&](std::size_t i) { return i < bytes.size() ? bytes[i] : '\0'; };
    for (int i = 0; i < kSetupStringRegisters; ++i) {
        const auto c = static_cast<std::size_t>(2 * i);
        Put(firstString_ + kSetupStringRegisters * slot + i, Pair(at(c), at(c + 1)));
    }
}

std::string StandardInstrument::SetupString(int slot) const {
    std::lock_guard lock(mutex_);
    if (slot < 0 || slot >= stringCount_)
        return {};
    std::uint16_t registers[kSetupStringRegisters] = {};
    for (int i = 0; i < kSetupStringRegisters; ++i)
        registers[i] = Get(firstString_ + kSetupStringRegisters * slot + i);
    return UnpackText(registers, kSetupStringRegisters);
}

void StandardInstrument::SetSpecialGroup(int offset,
                                         const std::vector<SpecialParameter>& parameters) {
    std::lock_guard lock(mutex_);
    specialOffset_ = offset;
    specials_ = parameters;
    const int first = FirstSpecialSetup();
    if (!specials_.empty()) {
        const auto count = static_cast<int>(specials_.size());
        // Two value registers per parameter, writable, and the text area read-only; its size 2 x
        // (count - 1) + kSpecialTextRegisters lets the last block, at textBase + 2 x (count - 1),
        // fit.
        DefineArea(first, 2 * count, true);
        DefineArea(first + kSpecialTextOffset, 2 * (count - 1) + kSpecialTextRegisters, false);
    }
    for (std::size_t k = 0; k < specials_.size(); ++k) {
        const int r = first + 2 * static_cast<int>(k);
        PutFloat(r, specials_[k].value);
        // Each value gets its own range, taken from the parameter.
        AddFloatRange(r, specials_[k].min, specials_[k].max);
    }
    WriteIdentification();
}

void StandardInstrument::AnnounceSetup(float version, int normalCount) {
    std::lock_guard lock(mutex_);
    // Only the figures shown in the identification change; no area is defined or resized.
    announcedVersion_ = version;
    announcedNormalCount_ = normalCount;
    WriteIdentification();
}

void StandardInstrument::RefuseSave(std::uint16_t code) {
    std::lock_guard lock(mutex_);
    saveRefusal_ = code;
}

void StandardInstrument::SetCheckResult(std::uint16_t code) {
    std::lock_guard lock(mutex_);
    checkResult_ = code;
}

bool StandardInstrument::InRemoteSetup() const {
    std::lock_guard lock(mutex_);
    return state_ == state::kRemoteSetup;
}

std::vector<std::pair<int, int>> StandardInstrument::SetupRanges() const {
    // The order normal, special, batch, string is what SetupRegisters and RestoreSetupRegisters
    // rely on; a restore lines up only while the ranges are as they were at the save.
    return {{FirstNormalSetup(), 2 * profile_.normalSetupCount},
            {FirstSpecialSetup(), 2 * static_cast<int>(specials_.size())},
            {firstBatch_, 2 * batchCount_},
            {firstString_, kSetupStringRegisters * stringCount_}};
}

bool StandardInstrument::InSetupMode() const {
    std::lock_guard lock(mutex_);
    return state_ == state::kRemoteSetup || state_ == state::kRemoteRestore;
}

std::vector<std::uint16_t> StandardInstrument::SetupRegisters() const {
    std::vector<std::uint16_t> saved;
    for (const auto& [first, size] : SetupRanges()) {
        for (int r = first; r < first + size; ++r)
            saved.push_back(Get(r));
    }
    return saved;
}

void StandardInstrument::RestoreSetupRegisters(const std::vector<std::uint16_t>& saved) {
    std::size_t i = 0;
    for (const auto& [first, size] : SetupRanges()) {
        // Restoring stops when the saved words run out.
        for (int r = first; r < first + size && i < saved.size(); ++r)
            Put(r, saved[i++]);
    }
    OnSetupChanged();
}

// Remote set-up mode (coil 100) and remote restore state (coil 101): entered from waiting for
// start, normal and error state (set-up mode again while in it); the values written meanwhile are
// taken at once as a working copy, a save keeps them, an exit without saving gives the set-up back
// as it was when the mode was entered. The check of a restored set-up (coil 105) is taken in the
// restore state only.
std::uint16_t StandardInstrument::SetupCommand(int coil) {
    const bool inMode = state_ == state::kRemoteSetup || state_ == state::kRemoteRestore;
    if (coil == command::kEnterRemoteSetup || coil == command::kEnterRemoteRestore) {
        const std::uint16_t target =
            coil == command::kEnterRemoteSetup ? state::kRemoteSetup : state::kRemoteRestore;
        // Entering set-up again while in set-up succeeds without taking a new snapshot, so an exit
        // still gives back the set-up from the first entry.
        if (state_ == target && target == state::kRemoteSetup)
            return 0;
        // Entering restore while already in restore, or set-up from restore, is refused here.
        if (state_ != state::kWaitForStart && state_ != state::kNormal && state_ != state::kError)
            return command_error::kEnterSetupNotAllowed;
        savedSetup_ = SetupRegisters();
        stateBeforeSetup_ = state_;
        state_ = target;
        return 0;
    }
    if (coil == command::kCheckSetup)
        return state_ != state::kRemoteRestore ? command_error::kWrongState : checkResult_;
    if (!inMode)
        return command_error::kExitSetupNotAllowed;
    if (coil == command::kSaveAndExitSetup) {
        // A refused save returns its code and leaves the instrument in the mode with the working
        // copy.
        if (saveRefusal_ != 0)
            return saveRefusal_;
    } else {
        // Restoring also calls OnSetupChanged.
        RestoreSetupRegisters(savedSetup_);
    }
    savedSetup_.clear();
    // Leaving the mode returns to the state before it, except that error becomes normal.
    state_ = stateBeforeSetup_ == state::kError ? state::kNormal : stateBeforeSetup_;
    return 0;
}

// The two program information blocks overlap: a read from 42996 gets the boot loader's, any
// other the application's.
void StandardInstrument::PutProgramInformation(int reg, int count) {
    // The memory size register is refreshed on every read.
    Put(reg::kMemorySize, static_cast<std::uint16_t>(bootLoader_.MemoryKb()));
    // Reads that miss both blocks return here.
    if (reg + count <= reg::kBootLoaderBlock || reg >= reg::kProgramBlock + reg::kProgramBlockCount)
        return;
    // Only a read starting exactly at the boot loader block gets the boot loader's; it is written
    // over the application's registers.
    const bool bootLoaderBlock = reg == reg::kBootLoaderBlock;
    const Bytes& block =
        bootLoaderBlock ? bootLoader_.BootLoaderBlock() : bootLoader_.ApplicationBlock();
    const int first = bootLoaderBlock ? reg::kBootLoaderBlock : reg::kProgramBlock;
    for (int i = 0; i < reg::kProgramBlockCount; ++i)
        Put(first + i, BlockRegister(block, i));
}

std::uint16_t StandardInstrument::CheckWrite(int reg, int count, const std::uint16_t* values) {
    const auto within = [&](int first, int size) { return reg >= first && reg < first + size; };
    BootLoader::Effect effect = BootLoader::Effect::None;
    std::uint16_t refusal = 0;
    // Each key area is 4 registers, and a write starting anywhere inside the boot areas goes to
    // bootLoader_.
    if (within(reg::kBootInitiation, 4) || within(reg::kBootErase, 4) ||
        within(reg::kBootRestart, 4) || within(reg::kBootProgram, reg::kBootProgramCount)) {
        refusal =
            bootLoader_.Write(reg, count, values, timeMs_, !HasDefaultSetUpRegister(), effect);
    } else if (within(reg::kDefaultSetUpKey, 4)) {
        // The default set-up key is taken only at its first register; a start inside the area is
        // refused.
        refusal = reg == reg::kDefaultSetUpKey
                      ? bootLoader_.WriteDefaultSetUpKey(count, values, effect)
                      : command_error::kIllegalStartAddress;
    } else {
        return Instrument::CheckWrite(reg, count, values);
    }
    // The effect is applied whatever refusal code bootLoader_ returned.
    switch (effect) {
    case BootLoader::Effect::Started:
        state_ = state::kBoot;
        break;
    case BootLoader::Effect::Restarted:
        state_ = state::kNormal;
        break;
    case BootLoader::Effect::DefaultSetUp:
        // Only the normal set-up is rewritten; specials, batches and strings keep their values.
        ResetSetUp();
        ++defaultSetUps_;
        break;
    case BootLoader::Effect::None:
        break;
    }
    return refusal;
}

void StandardInstrument::OnAdvance(std::int64_t elapsedMs) {
    // This clock gives bootLoader_.Write its time in milliseconds.
    timeMs_ += elapsedMs;
}

void StandardInstrument::ResetSetUp() {
    WriteDeliveredSetup(address_);
}

bool StandardInstrument::HasDefaultSetUpRegister() const {
    return TakesOwnDefaultSetUpKey(profile_.typeCode);
}

void StandardInstrument::SetMemorySize(int kb) {
    std::lock_guard lock(mutex_);
    // The memory size goes to bootLoader_, and the next read's memory size register shows it.
    bootLoader_.SetMemorySize(kb);
}

int StandardInstrument::MemorySizeKb() const {
    std::lock_guard lock(mutex_);
    return bootLoader_.MemoryKb();
}

Bytes StandardInstrument::Flash() const {
    std::lock_guard lock(mutex_);
    return bootLoader_.Flash();
}

std::vector<EraseRecord> StandardInstrument::Erases() const {
    std::lock_guard lock(mutex_);
    return bootLoader_.Erases();
}

bool StandardInstrument::InBootLoader() const {
    std::lock_guard lock(mutex_);
    return bootLoader_.Running();
}

std::int64_t StandardInstrument::BootLoaderStartedAtMs() const {
    std::lock_guard lock(mutex_);
    return bootLoader_.StartedAtMs();
}

int StandardInstrument::DefaultSetUps() const {
    std::lock_guard lock(mutex_);
    return defaultSetUps_;
}

} // namespace pondix::sim

#pragma once
// An instrument's program information as read through the line: its memory size, and the
// program information of its application and of its boot loader; and whether a software file
// fits the instrument.
#include "platform/owner.h"
#include "upgrade/program_info.h"

#include <string>

namespace pondix {

class CSerialComm;
struct FlashImageLayout;
struct SoftwareFile;

struct InstrumentProgramInfo {
    int memoryKb = 0;
    CInstrPrgInfo application;
    CInstrPrgInfo bootLoader;

    void Clear() { *this = InstrumentProgramInfo(); }
};

// Reads the type, the memory size and both information blocks of the instrument at the address
// and fills the text that describes them. Returns 1, or 0 after showing prefix + the reason
// (a communication error, or wrong data when the type is unknown or the boot loader block does
// not decode); the text then says what went wrong.
int ReadInstrumentInfo(CSerialComm& comm, int address, const std::string& prefix, OwnerHandle owner,
                       InstrumentProgramInfo& info, std::string& text);

// "Instrument type: ...", "Application program: ..." and "Boot loader program: ..." lines.
std::string InstrumentInfoText(const InstrumentProgramInfo& info);

// The file fits when it is for the type of the instrument's boot loader, is smaller than the
// instrument's memory, and, a program image, ends inside that memory.
bool IsCompatible(const SoftwareFile& file, const InstrumentProgramInfo& info);

// The flash layout of an instrument with this memory: that of the largest flash image it takes
// (one smaller than its memory), which says where its boot loader lives; nullptr when it takes
// none.
const FlashImageLayout* InstrumentFlashLayout(int memoryKb);

// Why a program image must not be loaded although it fits the instrument, as the text to show
// (empty when it may be loaded, and for a flash image): it starts below the first address the
// boot loader erases by blocks, its erase block is larger than the instrument's memory, the
// instrument's boot loader region is not known, or what it erases and programs overlaps that
// region. Any of them would destroy what the boot loader needs to load the next program.
std::string ProgramImageRefusal(const SoftwareFile& file, const InstrumentProgramInfo& info);

} // namespace pondix

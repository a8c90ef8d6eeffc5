#pragma once
// Software files for tests, made by the simulator's image maker (an independent writer): the ORV
// 3's next program as a program image, and flash images with either part.
#include "sim/software_image.h"

#include <cstdint>

namespace pondix::test {

inline sim::ProgramFacts Orv3Program() {
    return {2001, 1, 3, "ORV3-108", "V1.08", "01.06.24"};
}

inline sim::ProgramFacts Orv3BootLoader(std::uint16_t typeCode = 2001) {
    return {typeCode, 0, 0, "BOOT-2001", "V2.00", "01.06.24"};
}

inline sim::Bytes Orv3ProgramImage(std::uint32_t size = 0x8000, std::uint32_t start = 0x10000,
                                   std::uint32_t eraseBlock = 0x2000) {
    sim::ProgramImageFacts facts;
    facts.program = Orv3Program();
    facts.size = size;
    facts.startAddress = start;
    facts.eraseBlockSize = eraseBlock;
    return sim::MakeProgramImage(facts);
}

// The boot loader's type code may differ from the application's, as no sound file has it.
inline sim::Bytes Orv3FlashImage(std::uint32_t size, bool application, bool bootLoader,
                                 std::uint16_t bootLoaderType = 2001) {
    sim::FlashImageFacts facts;
    facts.size = size;
    if (application)
        facts.application = Orv3Program();
    if (bootLoader)
        facts.bootLoader = Orv3BootLoader(bootLoaderType);
    return sim::MakeFlashImage(facts);
}

} // namespace pondix::test

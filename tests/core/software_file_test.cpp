// Software files read by their content: program images and flash images made by the simulator's
// image maker (an independent writer), each rule broken on its own, and the program information
// blocks and texts.
#include "instrument/instrument_types.h"
#include "setup_file_test_support.h"
#include "software_images.h"
#include "upgrade/instrument_program_info.h"
#include "upgrade/program_info.h"
#include "upgrade/software_file.h"

#include "scripted_prompter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace pondix {
namespace {

using sim::Bytes;

using test::Orv3BootLoader;
using test::Orv3Program;

// Program images with erase blocks of 1 KB.
Bytes ProgramImage(std::uint32_t size, std::uint32_t start = 0x10000) {
    return test::Orv3ProgramImage(size, start, 0x400);
}

Bytes FlashImage(std::uint32_t size, bool application, bool bootLoader,
                 std::uint16_t bootLoaderType = 2001) {
    return test::Orv3FlashImage(size, application, bootLoader, bootLoaderType);
}

void PutLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A program image's checksum made right again after a change, so that only the rule under test
// is broken.
void Reseal(Bytes& bytes) {
    const std::uint16_t sum = sim::Checksum(bytes.data(), bytes.size() - 2);
    bytes[bytes.size() - 2] = static_cast<std::uint8_t>(sum & 0xFF);
    bytes[bytes.size() - 1] = static_cast<std::uint8_t>(sum >> 8);
}

std::string Hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

TEST(ProgramImage, SizeInKbAndBlocksFollowTheFileSize) {
    struct Case {
        std::uint32_t size;
        int kb;     // rounded to the nearest KB
        int blocks; // 128-byte pieces, rounded up
    };
    const Case cases[] = {{1024, 1, 8}, {1500, 1, 12}, {1536, 2, 12}, {0x6000, 24, 192}};
    for (const Case& c : cases) {
        const SoftwareFile file = ParseSoftwareFile(ProgramImage(c.size));
        ASSERT_EQ(file.kind, SoftwareFileKind::ProgramImage) << c.size;
        EXPECT_EQ(file.sizeKb, c.kb) << c.size;
        EXPECT_EQ(file.blocks, c.blocks) << c.size;
        EXPECT_EQ(file.fileSize, c.size);
        EXPECT_EQ(file.startAddress, 0x10000U);
        EXPECT_EQ(file.lastAddress, 0x10000U + c.size - 1);
        EXPECT_EQ(file.eraseBlockSize, 0x400U);
        EXPECT_EQ(file.bootSector, 0xFFFF);
        EXPECT_TRUE(file.hasApplication);
        EXPECT_FALSE(file.hasBootLoader);
        EXPECT_EQ(file.typeIndex, kTypeOrv3);
    }
}

TEST(ProgramImage, InformationTextShowsTheChecksumLowByteFirst) {
    const Bytes bytes = ProgramImage(1024);
    const SoftwareFile file = ParseSoftwareFile(bytes);
    ASSERT_TRUE(file.Valid());
    const std::string checksum = Hex4(bytes[1023] << 8 | bytes[1022]);
    EXPECT_EQ(SoftwareFileInfoText(file), "Instrument type: ORV 3 (1Kb)\r\n"
                                          "Application program: ORV3-108 (V1.08, 01.06.24, Chk=" +
                                              checksum + ", Sv=1, Sd=3)");
    EXPECT_EQ(file.application.checksumText, checksum);
}

TEST(ProgramImage, EachRuleRefusesOnItsOwn) {
    struct Case {
        const char* rule;
        Bytes bytes;
    };
    const auto changed = [](auto change) {
        Bytes bytes = ProgramImage(1024);
        change(bytes);
        Reseal(bytes);
        return bytes;
    };
    const Case cases[] = {
        {"size not a multiple of 4 (1002 bytes)", changed([](Bytes& b) { b.resize(1002); })},
        {"empty", {}},
        {"checksum",
         [] {
             Bytes b = ProgramImage(1024);
             b[10] ^= 0x01;
             return b;
         }()},
        {"first signature", changed([](Bytes& b) { PutLe32(b, 0x300, 0xF17EAD03); })},
        {"second signature", changed([](Bytes& b) { PutLe32(b, 0x304, 0); })},
        {"erase block 0", changed([](Bytes& b) { PutLe32(b, 0x310, 0); })},
        {"erase block not whole KB", changed([](Bytes& b) { PutLe32(b, 0x310, 0x600); })},
        {"size field", changed([](Bytes& b) { PutLe32(b, 0x30C, 1028); })},
        {"start 0", changed([](Bytes& b) { PutLe32(b, 0x308, 0); })},
        {"start not whole KB", changed([](Bytes& b) { PutLe32(b, 0x308, 0x10200); })},
        {"start 0x7FC00 + 0x400 reaches 0x80000", ProgramImage(0x400, 0x7FC00)},
        {"start 0x80000", changed([](Bytes& b) { PutLe32(b, 0x308, 0x80000); })},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ParseSoftwareFile(c.bytes).Valid()) << c.rule;
    EXPECT_TRUE(ParseSoftwareFile(ProgramImage(0x400, 0x7F800)).Valid()) << "ends at 0x7FFFF";
}

TEST(ProgramImage, FileTooShortForTheHeaderIsRefused) {
    // 0x310 bytes whose fields up to the size are right: the erase block size lies beyond the
    // end of the file.
    Bytes bytes(0x310, 0x11);
    PutLe32(bytes, 0x300, program_image::kSignature);
    PutLe32(bytes, 0x304, program_image::kSignature);
    PutLe32(bytes, 0x308, 0x10000);
    PutLe32(bytes, 0x30C, 0x310);
    Reseal(bytes);
    EXPECT_FALSE(ParseSoftwareFile(bytes).Valid());
}

// The checksum of a program image whose last two bytes read the same either way round, with an
// erased boot loader region: it passes the flash image rules as well.
Bytes ImageOfBothKinds() {
    Bytes bytes = test::Orv3ProgramImage(0x40000, 0x20000, 0x2000);
    std::fill(bytes.begin() + 0x20000, bytes.begin() + 0x28000, 0xFF);
    Reseal(bytes);
    // Tune one byte of the program until the two checksum bytes are equal.
    for (int tries = 0; tries < 512 && bytes[0x3FFFE] != bytes[0x3FFFF]; ++tries) {
        ++bytes[0x1000];
        Reseal(bytes);
    }
    return bytes;
}

TEST(SoftwareFile, ProgramImageRulesComeFirst) {
    Bytes bytes = ImageOfBothKinds();
    ASSERT_EQ(bytes[0x3FFFE], bytes[0x3FFFF]);
    const SoftwareFile file = ParseSoftwareFile(bytes);
    EXPECT_EQ(file.kind, SoftwareFileKind::ProgramImage);
    EXPECT_EQ(file.sizeKb, 256);

    // Without its signature (the sum kept) the same file is read as a flash image.
    --bytes[0x300];
    ++bytes[0x1001];
    const SoftwareFile flash = ParseSoftwareFile(bytes);
    EXPECT_EQ(flash.kind, SoftwareFileKind::FlashImage);
    EXPECT_TRUE(flash.hasApplication);
    EXPECT_FALSE(flash.hasBootLoader);
}

TEST(FlashImage, LayoutFollowsTheSize) {
    struct Case {
        std::uint32_t size;
        std::uint32_t bootStart;
        std::uint32_t bootEnd;
        std::uint16_t bootSector;
    };
    // The four flash sizes and where each keeps its boot loader.
    const Case cases[] = {{0x20000, 0x10000, 0x13FFF, 4},
                          {0x40000, 0x20000, 0x27FFF, 4},
                          {0x80000, 0x10000, 0x1FFFF, 1},
                          {0x100000, 0x20000, 0x3FFFF, 1}};
    for (const Case& c : cases) {
        const Bytes bytes = FlashImage(c.size, true, true);
        const SoftwareFile file = ParseSoftwareFile(bytes);
        ASSERT_EQ(file.kind, SoftwareFileKind::FlashImage) << c.size;
        EXPECT_EQ(file.bootStart, c.bootStart);
        EXPECT_EQ(file.bootEnd, c.bootEnd);
        EXPECT_EQ(file.bootSector, c.bootSector);
        EXPECT_EQ(file.startAddress, 0U);
        EXPECT_EQ(file.lastAddress, c.size - 1);
        EXPECT_EQ(file.sizeKb, static_cast<int>(c.size / 1024));
        int pieces = 0;
        for (std::size_t at = 0; at < bytes.size(); at += 128)
            pieces += std::any_of(bytes.begin() + at, bytes.begin() + at + 128,
                                  [](std::uint8_t b) { return b != 0xFF; });
        EXPECT_EQ(file.blocks, pieces) << "the pieces that are not erased";
        EXPECT_LT(file.blocks, static_cast<int>(c.size / 128));
    }
    EXPECT_FALSE(ParseSoftwareFile(Bytes(0x30000, 0x00)).Valid()) << "no flash size";
}

TEST(FlashImage, TextNamesBothPartsWithTheirChecksumsHighByteFirst) {
    const Bytes bytes = FlashImage(0x80000, true, true);
    const SoftwareFile file = ParseSoftwareFile(bytes);
    ASSERT_TRUE(file.Valid());
    EXPECT_EQ(SoftwareFileInfoText(file),
              "Instrument type: ORV 3 (512Kb)\r\n"
              "Application program: ORV3-108 (V1.08, 01.06.24, Chk=" +
                  Hex4(bytes[0x7FFFE] << 8 | bytes[0x7FFFF]) +
                  ", Sv=1, Sd=3)\r\n"
                  "Boot loader program: BOOT-2001 (V2.00, 01.06.24, Chk=" +
                  Hex4(bytes[0x1FFFE] << 8 | bytes[0x1FFFF]) + ")");
}

TEST(FlashImage, BootLoaderOnlyTakesItsTypeFromTheBootLoader) {
    const SoftwareFile file = ParseSoftwareFile(FlashImage(0x20000, false, true, 5003));
    ASSERT_EQ(file.kind, SoftwareFileKind::FlashImage);
    EXPECT_FALSE(file.hasApplication);
    EXPECT_TRUE(file.hasBootLoader);
    EXPECT_EQ(file.typeIndex, kTypeOrv5P);
    const std::string text = SoftwareFileInfoText(file);
    EXPECT_EQ(text.rfind("Instrument type: ORV 5P (128Kb)\r\nBoot loader program: BOOT-2001", 0),
              0U)
        << text;
    EXPECT_EQ(text.find("Application program:"), std::string::npos);
}

TEST(FlashImage, RefusedWhenAPartFailsOrTheTypesDiffer) {
    struct Case {
        const char* problem;
        Bytes bytes;
    };
    const auto changed = [](std::size_t at, std::uint8_t value) {
        Bytes bytes = FlashImage(0x40000, true, true);
        bytes[at] = value;
        return bytes;
    };
    // The same change with the part's sum kept, by a byte of its program that can take it.
    const auto changedInBlock = [](std::size_t at, std::uint8_t value, std::size_t codeFrom) {
        Bytes bytes = FlashImage(0x40000, true, true);
        const int delta = value - bytes[at];
        bytes[at] = value;
        std::size_t code = codeFrom;
        while (bytes[code] < delta)
            ++code;
        bytes[code] = static_cast<std::uint8_t>(bytes[code] - delta);
        return bytes;
    };
    const Case cases[] = {
        {"types differ", FlashImage(0x40000, true, true, 5003)},
        {"application checksum", changed(0x100, 0x00)},
        {"boot loader checksum", changed(0x20100, 0x00)},
        {"application block byte 36", changedInBlock(0x40000 - 46 + 36, 0x41, 0x100)},
        {"boot loader block byte 36", changedInBlock(0x28000 - 46 + 36, 0x41, 0x20100)},
        {"neither part", Bytes(0x40000, 0xFF)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ParseSoftwareFile(c.bytes).Valid()) << c.problem;
    // A byte inside the boot loader's region does not count for the application.
    Bytes bootOnlyChanged = FlashImage(0x40000, true, false);
    bootOnlyChanged[0x20000 + 5] = 0x00;
    EXPECT_TRUE(ParseSoftwareFile(bootOnlyChanged).hasApplication);
}

TEST(SoftwareFile, ReadFromAFileAndResetOnFailureUnlessKept) {
    test::TempDir dir;
    test::ScriptedPrompter prompter;
    const Bytes image = ProgramImage(1500);
    test::WriteBytes(dir.File("app.hex"), std::string(image.begin(), image.end()));
    test::WriteBytes(dir.File("broken.bin"), std::string(1002, '\x11'));
    test::WriteBytes(dir.File("huge.bin"), std::string(0x100001, '\x11'));

    SoftwareFile file;
    std::string text;
    const auto read = [&](const std::string& name, bool keep) {
        FileHandle handle = kNoFileHandle;
        EXPECT_TRUE(OpenExistingFile(dir.File(name), true, handle, prompter, kNoOwner));
        const int result = ReadSoftwareFile(handle, keep, file, text, prompter, kNoOwner);
        CloseFile(handle);
        return result;
    };
    ASSERT_EQ(read("app.hex", false), 1);
    EXPECT_EQ(file.bytes, image);
    EXPECT_EQ(text.rfind("Instrument type: ORV 3 (1Kb)", 0), 0U);

    EXPECT_EQ(read("broken.bin", true), 0);
    EXPECT_TRUE(file.Valid()) << "kept";
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(read("huge.bin", false), 0);
    EXPECT_FALSE(file.Valid());
    EXPECT_EQ(text, "");
    EXPECT_TRUE(prompter.Prompts().empty()) << "a refused file is no system error";
}

TEST(ProgramInformation, BlockDecodesOnlyWhenValid) {
    Bytes block = sim::ProgramInfoBlock(Orv3Program(), 0xBEEF);
    CInstrPrgInfo info;
    EXPECT_EQ(info.text1, "??");
    EXPECT_EQ(info.sv, 0xFFFF);
    ASSERT_EQ(info.ParseBlock(block.data(), block.size(), true), 1);
    EXPECT_EQ(info.typeIndex, kTypeOrv3);
    EXPECT_EQ(info.typeName, "ORV 3");
    EXPECT_EQ(info.text1, "ORV3-108");
    EXPECT_EQ(info.text2, "V1.08");
    EXPECT_EQ(info.text3, "01.06.24");
    EXPECT_EQ(info.checksumText, "BEEF");
    EXPECT_EQ(info.sv, 1);
    EXPECT_EQ(info.sd, 3);
    ASSERT_EQ(info.ParseBlock(block.data(), block.size(), false), 1);
    EXPECT_EQ(info.sv, 0xFFFF) << "versions only of an application";

    // As registers, high byte first; 23 of them exactly.
    std::vector<std::uint16_t> registers;
    for (std::size_t i = 0; i < block.size(); i += 2)
        registers.push_back(static_cast<std::uint16_t>(block[i] << 8 | block[i + 1]));
    CInstrPrgInfo fromRegisters;
    EXPECT_EQ(fromRegisters.ParseRegisters(registers.data(), 23, true), 1);
    EXPECT_EQ(fromRegisters.text1, "ORV3-108");
    EXPECT_EQ(fromRegisters.ParseRegisters(registers.data(), 22, true), 0);
    EXPECT_EQ(fromRegisters.text1, "??");

    Bytes unknownType = block;
    unknownType[1] = 0x99; // type code 0x0799
    Bytes byte36 = block;
    byte36[36] = 'X';
    for (const Bytes* bad : {&unknownType, &byte36}) {
        CInstrPrgInfo refused;
        refused.ParseBlock(block.data(), block.size(), true);
        EXPECT_EQ(refused.ParseBlock(bad->data(), bad->size(), true), 0);
        EXPECT_EQ(refused.text1, "??");
        EXPECT_EQ(refused.typeIndex, 0);
    }
    EXPECT_EQ(info.ParseBlock(block.data(), 45, true), 0);
}

TEST(Compatibility, TypeAndMemorySize) {
    InstrumentProgramInfo instrument;
    instrument.memoryKb = 512;
    const Bytes bootBlock = sim::ProgramInfoBlock(Orv3BootLoader(), 0);
    instrument.bootLoader.ParseBlock(bootBlock.data(), bootBlock.size(), false);

    const SoftwareFile flash512 = ParseSoftwareFile(FlashImage(0x80000, true, true));
    const SoftwareFile flash256 = ParseSoftwareFile(FlashImage(0x40000, true, true));
    const SoftwareFile program = ParseSoftwareFile(ProgramImage(1024, 0x10000));
    const SoftwareFile otherType = ParseSoftwareFile(FlashImage(0x20000, false, true, 5003));
    EXPECT_FALSE(IsCompatible(flash512, instrument)) << "512 KB is not smaller than 512";
    EXPECT_TRUE(IsCompatible(flash256, instrument));
    EXPECT_TRUE(IsCompatible(program, instrument));
    EXPECT_FALSE(IsCompatible(otherType, instrument));
    instrument.memoryKb = 1024;
    EXPECT_TRUE(IsCompatible(flash512, instrument));

    // A program image that ends beyond the memory does not fit, small as it is.
    instrument.memoryKb = 64;
    EXPECT_EQ(program.sizeKb, 1);
    EXPECT_FALSE(IsCompatible(program, instrument));
    EXPECT_TRUE(IsCompatible(ParseSoftwareFile(ProgramImage(1024, 0xF800)), instrument));
}

// Where an instrument keeps its boot loader follows from its memory: the region of the largest
// flash image it takes. A program image may not erase or program any of it, nor erase below the
// first address that the erase command takes by blocks (codes 1-7 and 99 name whole sectors).
TEST(ProgramImageRefusal, KeepsTheBootLoaderAndTheSectorsWhole) {
    struct Layout {
        int memoryKb;
        std::uint32_t bootStart; // 0: none
    };
    // The regions are those of the flash image sizes 128, 256, 512 KB and 1 MB.
    for (const Layout& l :
         {Layout{0, 0}, Layout{128, 0}, Layout{200, 0x10000}, Layout{256, 0x10000},
          Layout{512, 0x20000}, Layout{1024, 0x10000}, Layout{4096, 0x20000}}) {
        const FlashImageLayout* layout = InstrumentFlashLayout(l.memoryKb);
        EXPECT_EQ(layout == nullptr ? 0U : layout->bootStart, l.bootStart) << l.memoryKb << " KB";
    }

    InstrumentProgramInfo instrument;
    instrument.memoryKb = 512; // boot loader at 0x20000-0x27FFF
    struct Case {
        std::uint32_t size, start, eraseBlock;
        const char* refusal; // empty: loaded
    };
    const Case cases[] = {
        {0x8000, 0x10000, 0x2000, ""},
        {0x8000, 0x18000, 0x2000, ""}, // ends at 0x1FFFF, right below the region
        {0x8000, 0x28000, 0x2000, ""}, // starts right after it
        {0x2000, 0x2000, 0x2000, ""},  // the first block
        {0x8000, 0x20000, 0x2000,
         "The program image would erase and program 0x20000-0x27FFF, which overlaps the "
         "instrument's boot loader at 0x20000-0x27FFF. Nothing was sent to the instrument."},
        {0x8000, 0x1C000, 0x2000,
         "The program image would erase and program 0x1C000-0x23FFF, which overlaps the "
         "instrument's boot loader at 0x20000-0x27FFF. Nothing was sent to the instrument."},
        // The image ends below the region, its last erase block reaches into it.
        {0x7000, 0x18000, 0x10000,
         "The program image would erase and program 0x18000-0x27FFF, which overlaps the "
         "instrument's boot loader at 0x20000-0x27FFF. Nothing was sent to the instrument."},
        {0x8000, 0x400, 0x400,
         "The program image starts at 0x00400, below 0x02000: the boot loader erases whole "
         "sectors below that address. Nothing was sent to the instrument."},
        {0x8000, 0x1C00, 0x400,
         "The program image starts at 0x01C00, below 0x02000: the boot loader erases whole "
         "sectors below that address. Nothing was sent to the instrument."},
        {0x8000, 0x10000, 0x80000000,
         "The program image's erase block of 0x80000000 bytes is larger than the instrument's "
         "memory of 0x80000 bytes. Nothing was sent to the instrument."},
        // As large as the memory: not too large, but its one block reaches over the region.
        {0x8000, 0x10000, 0x80000,
         "The program image would erase and program 0x10000-0x8FFFF, which overlaps the "
         "instrument's boot loader at 0x20000-0x27FFF. Nothing was sent to the instrument."},
        {0x8000, 0x8000, 0x8000, ""}, // one block of 32 KB below the region
    };
    for (const Case& c : cases) {
        const SoftwareFile file =
            ParseSoftwareFile(test::Orv3ProgramImage(c.size, c.start, c.eraseBlock));
        ASSERT_EQ(file.kind, SoftwareFileKind::ProgramImage);
        EXPECT_EQ(ProgramImageRefusal(file, instrument), c.refusal)
            << std::hex << c.start << " size " << c.size << " block " << c.eraseBlock;
    }

    instrument.memoryKb = 128;
    EXPECT_EQ(ProgramImageRefusal(ParseSoftwareFile(ProgramImage(1024, 0x2000)), instrument),
              "The boot loader region of an instrument with 128 KB of memory is not known, so no "
              "program image is loaded into it. Nothing was sent to the instrument.");
    EXPECT_EQ(ProgramImageRefusal(ParseSoftwareFile(FlashImage(0x20000, true, true)), instrument),
              "")
        << "a flash image carries its own boot loader region";
}

} // namespace
} // namespace pondix

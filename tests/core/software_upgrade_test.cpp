// The upgrade dialog's commands against the simulated line: the instrument's program
// information, the refusals before anything is written, the whole upgrade with its messages, a
// line that goes silent halfway, and the default set-up.
#include "instrument/registers.h"
#include "procedure/procedure.h"
#include "resources/string_table.h"
#include "setup_file_test_support.h"
#include "sim_upgrade_fixture.h"
#include "upgrade/boot_loader_keys.h"
#include "upgrade/software_upgrade.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace pondix {
namespace {

// The first line of every upgrade failure message. Each case compares the last prompt with this
// prefix followed by its own reason. Default set-up failures use their own text, not this prefix.
const std::string kPrefix = "Software upgrade operation failed !\n";

// Every test starts with a simulated ORV 3 at address 1, the demo boot loader keys in the
// settings, and the upgrade dialog pointed at that address. comm, settings, line, bus, clock and
// prompter come from the base fixture.
class SoftwareUpgradeTest : public test::SimUpgradeFixture {
protected:
    void SetUp() override {
        // The base set-up runs first, so the members that Place and PutDemoBootLoaderKeys work on
        // are ready.
        SimUpgradeFixture::SetUp();
        orv = Place("orv3", 1);
        PutDemoBootLoaderKeys(settings);
        // Matches the address given to Place above. Tests that place another instrument also move
        // this address to it.
        upgrade.address = 1;
    }

    // Writes the bytes into the temporary directory and returns the full path, to be stored in
    // upgrade.path or offered as a file choice. With the default name, a second call overwrites
    // the first file.
    std::string WriteFile(const sim::Bytes& bytes, const std::string& name = "app.hex") {
        const std::string path = dir.File(name);
        test::WriteBytes(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }

    // "Start upgrade" answered Yes, the procedure run to its end, and the outcome shown; the
    // data are shown once the instrument's information is cleared, before the outcome.
    bool RunUpgrade() {
        // The answer is queued before StartUpgrade because StartUpgrade asks its question itself.
        // A null procedure means refused or stopped, so nothing is run and the upgrade counts as
        // failed.
        prompter.ExpectQuestion(PromptAnswer::Yes);
        const auto procedure = upgrade.StartUpgrade(kNoOwner);
        if (!procedure)
            return false;
        RunProcedure(*procedure, clock);
        // Counted here so the callback can prove that no outcome message was shown before the
        // data.
        const std::size_t promptsBefore = prompter.Prompts().size();
        bool shown = false;
        upgrade.FinishUpgrade(*procedure, kNoOwner, [&] {
            shown = true;
            EXPECT_EQ(upgrade.instrumentInfoText, "");
            EXPECT_EQ(prompter.Prompts().size(), promptsBefore) << "before the outcome";
        });
        EXPECT_TRUE(shown);
        // The result comes from the procedure, not from the prompts, so callers can assert on it
        // and print the texts on failure.
        return procedure->Succeeded();
    }

    // Reads the instrument's information as "&Get instr. info" does, messages taken.
    std::string InstrumentText() {
        // On failure GetInstrumentInfo leaves an error text in instrumentInfoText, and the tests
        // compare against that.
        upgrade.GetInstrumentInfo(kNoOwner);
        return upgrade.instrumentInfoText;
    }

    std::shared_ptr<sim::StandardInstrument> orv;
    test::TempDir dir;
    // comm and settings belong to the base class, so they are built before this member that takes
    // them.
    CSoftwareUpgrade upgrade{comm, settings};
};

TEST_F(SoftwareUpgradeTest, InstrumentInformationNamesBothPrograms) {
    // The checksums are those that end the simulator's flash image (256 KB, boot loader region
    // 0x20000-0x27FFF), high byte first.
    const sim::Bytes flash = orv->Flash();
    char application[8];
    char bootLoader[8];
    // Each buffer holds four hex digits and the terminator. The bytes are written high first:
    // 0x3FFFE/0x3FFFF end the 256 KB image, and 0x27FFE/0x27FFF end the boot loader region.
    std::snprintf(application, sizeof application, "%02X%02X", flash[0x3FFFE], flash[0x3FFFF]);
    std::snprintf(bootLoader, sizeof bootLoader, "%02X%02X", flash[0x27FFE], flash[0x27FFF]);
    EXPECT_EQ(InstrumentText(), "Instrument type: ORV 3 (512Kb)\r\n"
                                "Application program: ORV3-107 (V1.07, 12.05.23, Chk=" +
                                    std::string(application) +
                                    ", Sv=1, Sd=3)\r\n"
                                    "Boot loader program: BOOT-2001 (V1.00, 03.02.21, Chk=" +
                                    bootLoader + ")");
    EXPECT_EQ(upgrade.instrument.memoryKb, 512);
    EXPECT_TRUE(prompter.Prompts().empty());

    // A new address drops what was read from the old one: the text empties and the boot loader
    // block is no longer valid.
    upgrade.OnAddressChanged();
    EXPECT_EQ(upgrade.instrumentInfoText, "");
    EXPECT_EQ(upgrade.instrument.bootLoader.valid, 0);
}

TEST_F(SoftwareUpgradeTest, InstrumentThatCannotTellIsReported) {
    // This instrument answers, but with data that cannot be read as program information. The same
    // text is returned and shown once as a message.
    Place("unknown", 9);
    upgrade.address = 9;
    EXPECT_EQ(InstrumentText(), "Wrong data received from instrument !");
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{"Wrong data received from instrument !"});

    // Nothing is placed at address 30, so the read times out. Its Retry/Cancel prompt is the first
    // of the two texts.
    upgrade.address = 30;
    prompter.ExpectQuestion(PromptAnswer::Cancel); // the read's Retry/Cancel
    EXPECT_EQ(InstrumentText(), "COMMUNICATION ERROR");
    const auto texts = TakeTexts();
    ASSERT_EQ(texts.size(), 2U);
    EXPECT_EQ(texts[1], "Communication error !");
}

TEST_F(SoftwareUpgradeTest, FileSelectionKeepsAValidFileAndRefusesAnyOther) {
    // The default image is accepted; its text says 32 KB. The 1002-byte file is refused because
    // its size is not a multiple of 4.
    const std::string good = WriteFile(test::Orv3ProgramImage());
    const std::string bad = WriteFile(sim::Bytes(1002, 0x11), "bad.bin");
    prompter.ExpectFileChoice(good);
    EXPECT_EQ(upgrade.SelectFile(kNoOwner), FileSelection::Accepted);
    ASSERT_EQ(prompter.FileChoices().size(), 1U);
    // The open dialog is checked to use resource 10616 as its filter, default to "hex", and open
    // rather than save.
    EXPECT_EQ(prompter.FileChoices()[0].filter, LoadString(10616));
    EXPECT_EQ(prompter.FileChoices()[0].defaultExtension, "hex");
    EXPECT_FALSE(prompter.FileChoices()[0].save);
    EXPECT_EQ(upgrade.path, good);
    EXPECT_EQ(upgrade.fileInfoText.rfind("Instrument type: ORV 3 (32Kb)\r\nApplication program: "
                                         "ORV3-108 (V1.08, 01.06.24, Chk=",
                                         0),
              0U);

    prompter.ExpectFileChoice("");
    EXPECT_EQ(upgrade.SelectFile(kNoOwner), FileSelection::Cancelled);
    EXPECT_EQ(upgrade.path, good) << "a cancelled choice changes nothing";

    prompter.ExpectFileChoice(bad);
    EXPECT_EQ(upgrade.SelectFile(kNoOwner), FileSelection::Refused);
    // A refused file clears the path, the text and the parsed file, and shows resource 10800. The
    // wait cursor was shown while the file was read.
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{LoadString(10800)});
    EXPECT_EQ(upgrade.path, "");
    EXPECT_EQ(upgrade.fileInfoText, "");
    EXPECT_FALSE(upgrade.file.Valid());
    EXPECT_GT(prompter.WaitCursorsShown(), 0);
}

TEST_F(SoftwareUpgradeTest, UpgradeShowsTheNewProgramAfterwards) {
    const sim::Bytes image = test::Orv3ProgramImage();
    upgrade.path = WriteFile(image);
    ASSERT_TRUE(RunUpgrade()) << ::testing::PrintToString(prompter.Texts());
    const auto& prompts = prompter.Prompts();
    // Exactly two prompts: the Warning question naming address 1, then the Information success
    // message.
    ASSERT_EQ(prompts.size(), 2U);
    EXPECT_EQ(prompts[0].text, LoadString(10803) + " 1 ?");
    EXPECT_EQ(prompts[0].icon, PromptIcon::Warning);
    EXPECT_EQ(prompts[1].text, "Software upgrade operation successful !");
    EXPECT_EQ(prompts[1].icon, PromptIcon::Information);
    EXPECT_FALSE(prompter.WaitCursorActive());
    EXPECT_EQ(upgrade.instrumentInfoText, "") << "no longer the instrument's";
    // The default image starts at 0x10000, so that is where its bytes must now lie in the
    // simulated flash.
    EXPECT_TRUE(FlashHolds(*orv, image, 0x10000));

    const std::string text = InstrumentText();
    EXPECT_NE(text.find("Application program: ORV3-108 (V1.08, 01.06.24"), std::string::npos)
        << text;
    // Reading the instrument again proves the new program runs: its name, version and checksum are
    // those of the file.
    EXPECT_EQ(upgrade.instrument.application.checksumText, upgrade.file.application.checksumText)
        << "the instrument tells the checksum of the program it was given";
}

TEST_F(SoftwareUpgradeTest, RefusalsComeBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        // Each arrange builds on the state the previous case left. "keys missing" restores the
        // path that "no file" cleared, "another type" restores the keys, and so on. Reordering the
        // cases changes what each one tests.
        std::function<void()> arrange;
        bool asks;           // the question comes before the refusal
        std::string message; // the last message
    };
    const std::string orvFile = WriteFile(test::Orv3ProgramImage());
    const Case cases[] = {
        {"no file", [&] { upgrade.path.clear(); }, false, kPrefix + LoadString(10621)},
        {"keys missing",
         [&] {
             upgrade.path = orvFile;
             settings.SetText(kBootLoaderSection, "EraseKey", "");
             // RestartKey needs 4 words (see the missing-keys message below), so 2 words count as
             // missing, as does the empty EraseKey. The case only checks that some message came.
             settings.SetText(kBootLoaderSection, "RestartKey", "0x1234 0x5678"); // 2 words
         },
         false, ""},
        {"another type",
         [&] {
             PutDemoBootLoaderKeys(settings);
             Place("zun3", 4);
             upgrade.address = 4;
         },
         true, kPrefix + "Software file and instrument is NOT compatible !"},
        {"ends beyond the memory",
         [&] {
             upgrade.address = 1;
             // A 1 KB image at 0x40000 ends at 0x403FF. 200 KB of memory ends at 0x31FFF, so the
             // image does not fit.
             upgrade.path = WriteFile(test::Orv3ProgramImage(1024, 0x40000, 0x400), "high.hex");
             orv->SetMemorySize(200);
         },
         true, kPrefix + "Software file and instrument is NOT compatible !"},
        {"not a software file", [&] { upgrade.path = WriteFile(sim::Bytes(2000, 0), "zeros.bin"); },
         true, kPrefix + LoadString(10800)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // Exchanges and prompts are cleared so that AnyWriteSent and the prompt checks see only
        // this case.
        line.ClearExchanges();
        prompter.Clear();
        // The refusals for a missing file and missing keys come before the question, so no answer
        // is queued for them.
        if (c.asks)
            prompter.ExpectQuestion(PromptAnswer::Yes);
        EXPECT_EQ(upgrade.StartUpgrade(kNoOwner), nullptr);
        EXPECT_FALSE(AnyWriteSent());
        EXPECT_FALSE(prompter.WaitCursorActive());
        ASSERT_FALSE(prompter.Prompts().empty());
        if (!c.message.empty()) {
            EXPECT_EQ(prompter.Prompts().back().text, c.message);
        }
    }
    // Checked once after all cases: no case got as far as an erase.
    EXPECT_TRUE(orv->Erases().empty());
}

// The ORV 3 of 512 KB keeps its boot loader at 0x20000-0x27FFF. An image that would erase it,
// or erase whole sectors, or erase more than the memory, is refused before the boot loader is
// started: it sees no request, and the instrument runs its program as before.
TEST_F(SoftwareUpgradeTest, ImagesThatWouldBreakTheBootLoaderAreRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* what;
        sim::Bytes image;
        const char* addresses; // what the message names
    };
    // The numbers behind each message: a 32 KB image at 0x20000 covers exactly 0x20000-0x27FFF. A
    // start of 0x400 lies below 0x2000. An erase block of 0x80000000 bytes exceeds 512 KB =
    // 0x80000 bytes.
    const Case cases[] = {
        {"over the boot loader", test::Orv3ProgramImage(0x8000, 0x20000),
         "0x20000-0x27FFF, which overlaps the instrument's boot loader at 0x20000-0x27FFF"},
        {"below the first erase block", test::Orv3ProgramImage(0x8000, 0x400, 0x400),
         "starts at 0x00400, below 0x02000"},
        {"erase block beyond the memory", test::Orv3ProgramImage(0x8000, 0x10000, 0x80000000),
         "erase block of 0x80000000 bytes is larger than the instrument's memory of 0x80000"},
    };
    // Taken once, so the flash can be compared whole after all three refusals.
    const sim::Bytes flashBefore = orv->Flash();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        upgrade.path = WriteFile(c.image);
        line.ClearExchanges();
        prompter.Clear();
        prompter.ExpectQuestion(PromptAnswer::Yes);
        EXPECT_EQ(upgrade.StartUpgrade(kNoOwner), nullptr);
        EXPECT_FALSE(AnyWriteSent());
        EXPECT_FALSE(prompter.WaitCursorActive());
        ASSERT_FALSE(prompter.Prompts().empty());
        const std::string message = prompter.Prompts().back().text;
        EXPECT_EQ(message.rfind(kPrefix + "The program image", 0), 0U) << message;
        EXPECT_NE(message.find(c.addresses), std::string::npos) << message;
        EXPECT_NE(message.find("Nothing was sent to the instrument."), std::string::npos);
    }
    EXPECT_TRUE(orv->Writes().empty()) << "the boot loader saw no request";
    EXPECT_TRUE(orv->Erases().empty());
    EXPECT_FALSE(orv->InBootLoader());
    EXPECT_TRUE(orv->Flash() == flashBefore);
}

TEST_F(SoftwareUpgradeTest, InformationIsShownBeforeTheRefusalThatItExplains) {
    upgrade.path = WriteFile(test::Orv3ProgramImage());
    Place("zun3", 4);
    upgrade.address = 4;
    prompter.ExpectQuestion(PromptAnswer::Yes);
    std::vector<std::string> shownInstrument;
    std::vector<std::size_t> messagesBefore;
    // The callback runs each time information is shown. The first call shows the file's, the
    // second the ZUN 3's. At the second only the question had been shown, so the refusal, resource
    // 10813, comes after the data that explain it.
    EXPECT_EQ(upgrade.StartUpgrade(kNoOwner,
                                   [&] {
                                       shownInstrument.push_back(upgrade.instrumentInfoText);
                                       messagesBefore.push_back(prompter.Prompts().size());
                                   }),
              nullptr);
    ASSERT_EQ(shownInstrument.size(), 2U) << "the file's, then the instrument's";
    EXPECT_EQ(shownInstrument[1].rfind("Instrument type: ZUN 3 (512Kb)", 0), 0U);
    EXPECT_EQ(messagesBefore[1], 1U) << "only the question came before";
    EXPECT_EQ(prompter.Prompts().back().text, kPrefix + LoadString(10813));
}

TEST_F(SoftwareUpgradeTest, MissingKeysAreNamedWithWhereTheyGo) {
    // Empty settings make every key missing. Neither command asks a question before refusing, so
    // exactly two messages appear, and nothing goes out on the line.
    test::MemorySettings empty;
    CSoftwareUpgrade noKeys(comm, empty);
    noKeys.path = WriteFile(test::Orv3ProgramImage());
    noKeys.address = 1;
    EXPECT_EQ(noKeys.StartUpgrade(kNoOwner), nullptr);
    EXPECT_EQ(noKeys.MakeDefaultSetUp(kNoOwner), DefaultSetUpResult::Failed);
    const auto texts = TakeTexts();
    ASSERT_EQ(texts.size(), 2U);
    EXPECT_EQ(texts[0], kPrefix + "These boot loader keys are missing from the settings or are "
                                  "not valid: InitiationKey (4 words), EraseKey (3 words), "
                                  "RestartKey (4 words).\nEnter each in the section [BootLoader] "
                                  "of the settings as its words separated by blanks (see the "
                                  "README). Nothing was sent to the instrument.");
    EXPECT_EQ(texts[1].rfind("Default set-up operation failed!\nThese boot loader keys", 0), 0U);
    EXPECT_NE(texts[1].find(": DefaultSetupKey (4 words)."), std::string::npos);
    EXPECT_TRUE(line.Exchanges().empty());
}

TEST_F(SoftwareUpgradeTest, QuestionAnsweredNoSendsNothing) {
    upgrade.path = WriteFile(test::Orv3ProgramImage());
    // Each command asks once. Answered No, the upgrade returns no procedure and the default set-up
    // reports Stopped; only the two questions are shown.
    prompter.ExpectQuestion(PromptAnswer::No);
    EXPECT_EQ(upgrade.StartUpgrade(kNoOwner), nullptr);
    prompter.ExpectQuestion(PromptAnswer::No);
    EXPECT_EQ(upgrade.MakeDefaultSetUp(kNoOwner), DefaultSetUpResult::Stopped);
    EXPECT_EQ(prompter.Prompts().size(), 2U);
    EXPECT_TRUE(line.Exchanges().empty());
}

TEST_F(SoftwareUpgradeTest, SilentHalfwayLeavesTheBootLoaderWhereASecondUpgradeSucceeds) {
    const sim::Bytes image = test::Orv3ProgramImage();
    upgrade.path = WriteFile(image);
    prompter.ExpectQuestion(PromptAnswer::Yes);
    auto procedure = upgrade.StartUpgrade(kNoOwner);
    ASSERT_NE(procedure, nullptr);
    // Any distinct handle will do. It lets the test see that the line's Retry/Cancel is owned by
    // the procedure's message owner rather than by kNoOwner.
    const OwnerHandle progressOwner = reinterpret_cast<OwnerHandle>(0x143);
    procedure->SetMessageOwner(progressOwner);
    // Programmed halfway, the line goes silent; the user gives up at the line's Retry/Cancel.
    prompter.ExpectQuestion(PromptAnswer::Cancel);
    // The check runs as the procedure advances. Once 100 writes to kBootProgram have reached the
    // instrument, the bus stops answering at address 1.
    RunProcedure(*procedure, clock, [&](const CProcedure&) {
        if (WritesTo(*orv, reg::kBootProgram).size() == 100)
            bus.SetSilent(1, true);
    });
    upgrade.FinishUpgrade(*procedure, kNoOwner);
    EXPECT_FALSE(procedure->Succeeded());
    const auto& prompts = prompter.Prompts();
    // The prompts are the question, the line's Retry/Cancel answered Cancel, and the Error message
    // warning that the program may be corrupt.
    ASSERT_EQ(prompts.size(), 3U);
    EXPECT_EQ(prompts[1].buttons, PromptButtons::RetryCancel);
    EXPECT_EQ(prompts[1].owner, progressOwner) << "the line's own message, over the progress";
    EXPECT_EQ(prompts[2].text, kPrefix + "(PROGRAM IN INSTRUMENT MAY BE CORRUPT)");
    EXPECT_EQ(prompts[2].icon, PromptIcon::Error);
    EXPECT_FALSE(prompter.WaitCursorActive());
    // Exactly 100: no write reached the instrument after the line went silent.
    EXPECT_EQ(WritesTo(*orv, reg::kBootProgram).size(), 100U);

    bus.SetSilent(1, false);
    // With the line back, the instrument is still in its boot loader, in state 99, and reports no
    // application program.
    EXPECT_TRUE(orv->InBootLoader());
    EXPECT_EQ(orv->State(), 99);
    EXPECT_NE(InstrumentText().find("Application program: No information available !\r\n"),
              std::string::npos);

    // Cleared so the second upgrade's prompts are counted on their own. It must succeed from the
    // boot loader state and leave it running the new program.
    prompter.Clear();
    ASSERT_TRUE(RunUpgrade()) << ::testing::PrintToString(prompter.Texts());
    EXPECT_TRUE(FlashHolds(*orv, image, 0x10000));
    EXPECT_FALSE(orv->InBootLoader());
}

TEST_F(SoftwareUpgradeTest, DefaultSetUpGoesWhereTheTypeTakesIt) {
    struct Case {
        const char* key;
        int address;
        int reg;
    };
    // The first four types take the default set-up key at kDefaultSetUpKey, while zun3 and miv3
    // take it at kBootInitiation. Each type gets its own address, so the instruments placed
    // earlier stay on the bus.
    const Case cases[] = {{"orv3", 1, reg::kDefaultSetUpKey},  {"orv5p", 2, reg::kDefaultSetUpKey},
                          {"holm3", 3, reg::kDefaultSetUpKey}, {"uxa3", 4, reg::kDefaultSetUpKey},
                          {"zun3", 5, reg::kBootInitiation},   {"miv3", 6, reg::kBootInitiation}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto instrument = Place(c.key, c.address);
        upgrade.address = c.address;
        prompter.Clear();
        prompter.ExpectQuestion(PromptAnswer::Yes);
        EXPECT_EQ(upgrade.MakeDefaultSetUp(kNoOwner), DefaultSetUpResult::Succeeded);
        ASSERT_EQ(prompter.Prompts().size(), 2U);
        EXPECT_EQ(prompter.Prompts()[0].text,
                  LoadString(10815) + " " + std::to_string(c.address) + " ?");
        EXPECT_EQ(prompter.Prompts()[1].text, "Default set-up operation successful!");
        EXPECT_EQ(prompter.Prompts()[1].icon, PromptIcon::Information);
        const auto writes = WritesTo(*instrument, c.reg);
        // One write only, carrying the demo key. The instrument counts one default set-up and is
        // not left in its boot loader.
        ASSERT_EQ(writes.size(), 1U);
        EXPECT_EQ(writes[0].values, DemoBootLoaderKeys().defaultSetUp);
        EXPECT_EQ(instrument->DefaultSetUps(), 1);
        EXPECT_FALSE(instrument->InBootLoader());
    }
}

TEST_F(SoftwareUpgradeTest, DefaultSetUpRestoresTheDeliveredSetUp) {
    // 41000 + 2 * 29 = 41058. The register is changed to 123 so that the default set-up must bring
    // it back to 1000.
    const int capacity = 41000 + 2 * 29;
    ASSERT_NE(orv->Float(capacity), 123.0F);
    orv->SetFloat(capacity, 123.0F);
    prompter.ExpectQuestion(PromptAnswer::Yes);
    ASSERT_EQ(upgrade.MakeDefaultSetUp(kNoOwner), DefaultSetUpResult::Succeeded);
    EXPECT_EQ(orv->Float(capacity), 1000.0F);
}

TEST_F(SoftwareUpgradeTest, DefaultSetUpFailures) {
    // A silent instrument: the line's message, then the failure, with the information icon.
    upgrade.address = 30;
    prompter.ExpectQuestion(PromptAnswer::Yes);
    prompter.ExpectQuestion(PromptAnswer::Cancel);
    EXPECT_EQ(upgrade.MakeDefaultSetUp(kNoOwner), DefaultSetUpResult::Failed);
    auto prompts = prompter.Prompts();
    ASSERT_EQ(prompts.size(), 3U);
    EXPECT_EQ(prompts[1].buttons, PromptButtons::RetryCancel);
    EXPECT_NE(prompts[1].text.find("No responce from slave"), std::string::npos) << prompts[1].text;
    EXPECT_EQ(prompts[2].text, "Default set-up operation failed!");
    EXPECT_EQ(prompts[2].icon, PromptIcon::Information);

    // An instrument of no known type gets no key.
    auto unknown = Place("unknown", 9);
    upgrade.address = 9;
    prompter.Clear();
    prompter.ExpectQuestion(PromptAnswer::Yes);
    EXPECT_EQ(upgrade.MakeDefaultSetUp(kNoOwner), DefaultSetUpResult::Failed);
    // The instrument of no known type gets the question, then resource 10673, then the failure. It
    // receives no write at all.
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{LoadString(10815) + " 9 ?", LoadString(10673),
                                                     "Default set-up operation failed!"}));
    EXPECT_TRUE(unknown->Writes().empty());

    // A key the instrument does not take: its command error, then the failure.
    settings.SetText(kBootLoaderSection, "DefaultSetupKey", "1 2 3 4");
    upgrade.address = 1;
    prompter.ExpectQuestion(PromptAnswer::Yes);
    EXPECT_EQ(upgrade.MakeDefaultSetUp(kNoOwner), DefaultSetUpResult::Failed);
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{LoadString(10815) + " 1 ?", LoadString(10306),
                                                     "Default set-up operation failed!"}));
    EXPECT_EQ(orv->DefaultSetUps(), 0);
}

TEST(BootLoaderKeys, WordsFromTheSettings) {
    // Words may be decimal or hex with 0x or 0X, and there must be exactly the asked count. Every
    // bad string gives an empty vector: wrong count, over 0xFFFF, not a number, negative, commas,
    // or a bare 0x.
    EXPECT_EQ(ParseKeyWords("0x424F 17 0XFFFF 0", 4),
              (std::vector<std::uint16_t>{0x424F, 17, 0xFFFF, 0}));
    for (const char* bad :
         {"", "1 2 3", "1 2 3 4 5", "1 2 3 65536", "1 2 3 x", "1 2 3 -4", "1, 2, 3, 4", "0x 1 2 3"})
        EXPECT_TRUE(ParseKeyWords(bad, 4).empty()) << bad;
    // Written back as four upper-case hex digits with 0x, separated by blanks.
    EXPECT_EQ(KeyWordsText({0x424F, 0x12}), "0x424F 0x0012");

    test::MemorySettings settings;
    // Empty settings give no initiation key. Once the demo keys are written, each key reads back
    // equal to the demo, the erase key has 3 words, and no key is reported missing.
    EXPECT_TRUE(ReadBootLoaderKeys(settings).initiation.empty());
    PutDemoBootLoaderKeys(settings);
    const BootLoaderKeys read = ReadBootLoaderKeys(settings);
    const BootLoaderKeys demo = DemoBootLoaderKeys();
    EXPECT_EQ(read.initiation, demo.initiation);
    EXPECT_EQ(read.erase, demo.erase);
    EXPECT_EQ(read.restart, demo.restart);
    EXPECT_EQ(read.defaultSetUp, demo.defaultSetUp);
    EXPECT_EQ(demo.erase.size(), 3U);
    EXPECT_EQ(MissingKeysMessage(read, {BootLoaderKey::Initiation, BootLoaderKey::Erase,
                                        BootLoaderKey::Restart, BootLoaderKey::DefaultSetUp}),
              "");
}

} // namespace
} // namespace pondix

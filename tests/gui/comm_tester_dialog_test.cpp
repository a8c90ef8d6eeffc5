/*
 * Exercises the communication tester dialog against one simulated instrument at address 1 on the
 * fixture's line, clicking its buttons and reading its fields by numeric id. The tests cover how
 * each data type button relabels the send and get rows and shows or hides their fields, and how
 * values are read from and written to the instrument's registers in each format. They also check
 * which entries are refused before any traffic and that the dialog keeps its size and its field
 * positions. Messages are read back from the fixture's prompter through Prompts or TakeTexts.
 * line.Exchanges shows whether a request reached the line.
 */
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/string_table.h"
#include "tester/comm_tester_dialog.h"

#include "screenshot.h"
#include "sim_line_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace pondix {
namespace {

// The register the tests fill with known values and read back, directly or through the dialog.
constexpr int kScratch = sim::reg::kScratch;

// The dialog's controls.
constexpr int kOneRegisterButton = 1073;
constexpr int kThreeRegistersButton = 1074;
constexpr int kScaledIntegerButton = 1075;
constexpr int kFloatButton = 1076;
constexpr int kModiconFloatButton = 1094;
// Holds the number of the first register a send writes to.
constexpr int kSendStartField = 1077;
constexpr int kSendDataButton = 1079;
// The three send fields in order; a data type's first, second and third values go into these.
constexpr std::array<int, 3> kSendFields{1081, 1082, 1083};

// The fixture provides comm, line and prompter. SetUp places one instrument at address 1 and shows
// the dialog, so visibility and geometry checks are meaningful.
class CommTesterDialogTest : public test::SimLineFixture {
protected:
    void SetUp() override {
        SimLineFixture::SetUp();
        instrument = Place("orv3", 1);
        dialog.show();
    }

    QLineEdit* Field(int id) {
        auto* field = FindControl<QLineEdit>(&dialog, id);
        EXPECT_NE(field, nullptr) << id;
        return field;
    }
    void Type(int id, const QString& text) { Field(id)->setText(text); }
    std::string Shown(int id) { return Field(id)->text().toStdString(); }
    std::string Label(int id) { return FindControl<QLabel>(&dialog, id)->text().toStdString(); }
    // A radio button takes a click on its indicator, at the left end of the widget.
    void Click(int id) {
        auto* button = FindControl<QAbstractButton>(&dialog, id);
        ASSERT_NE(button, nullptr) << id;
        // Only radio buttons get the point near the left edge; push buttons are clicked at their
        // centre.
        const QPoint at = qobject_cast<QRadioButton*>(button) != nullptr
                              ? QPoint(6, button->height() / 2)
                              : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
    }
    // The raw 16-bit value the simulated instrument holds, read without going through the dialog
    // or the line.
    std::uint16_t Reg(int reg) { return instrument->Register(reg); }

    std::shared_ptr<sim::StandardInstrument> instrument;
    // Constructed on the fixture's comm with the fixture, before SetUp places the instrument;
    // SetUp is what shows it.
    CCommTesterDialog dialog{comm};
};

// A fresh dialog starts on one register, with address 1, coil 0, both start fields at 40001 and
// all six value fields at 0.
TEST_F(CommTesterDialogTest, OpensOnOneRegisterWithItsLabelsAndFields) {
    EXPECT_EQ(dialog.windowTitle(), "Communication tester");
    EXPECT_TRUE(FindControl<QRadioButton>(&dialog, 1073)->isChecked());
    EXPECT_EQ(Shown(1070), "1");
    EXPECT_EQ(Shown(1071), "0");
    EXPECT_EQ(Shown(1077), "40001");
    EXPECT_EQ(Shown(1078), "40001");
    for (const int id : {1081, 1082, 1083, 1084, 1085, 1086})
        EXPECT_EQ(Shown(id), "0") << id;
}

// For each data type, the test checks the three send and three get labels and how many fields of
// each row are visible. Junk is typed into the first get field beforehand, to show that switching
// type clears it to 0. One register comes last, so the type changes on every pass, and it alone
// shows more get fields than send fields (value, hex, binary).
TEST_F(CommTesterDialogTest, EachDataTypeShowsItsLabelsAndFieldsAndClearsTheGetValues) {
    struct TypeCase {
        int radio;
        std::array<const char*, 3> sendLabels;
        std::array<const char*, 3> getLabels;
        int sendShown;
        int getShown;
    };
    const TypeCase cases[] = {
        {1074, {"Reg.1:", "Reg.2:", "Reg.3:"}, {"Reg.1:", "Reg.2:", "Reg.3:"}, 3, 3},
        {1075, {"Integer:", "No of dec:", ""}, {"Integer:", "No of dec:", ""}, 2, 2},
        {1076, {"Float:", "", ""}, {"Float:", "", ""}, 1, 1},
        {1094, {"Modicon float:", "", ""}, {"Modicon float:", "", ""}, 1, 1},
        {1073, {"Reg.1:", "", ""}, {"Reg.1:", "Reg.1 (hex):", "Reg.1 (bin):"}, 1, 3},
    };
    for (const TypeCase& c : cases) {
        Field(1084)->setText("stale");
        Click(c.radio);
        for (int i = 0; i < 3; ++i) {
            const auto n = static_cast<std::size_t>(i);
            EXPECT_EQ(Label(1087 + i), c.sendLabels[n]) << c.radio;
            EXPECT_EQ(Label(1090 + i), c.getLabels[n]) << c.radio;
            EXPECT_EQ(Field(1081 + i)->isVisible(), i < c.sendShown) << c.radio << " " << i;
            EXPECT_EQ(Field(1084 + i)->isVisible(), i < c.getShown) << c.radio << " " << i;
        }
        EXPECT_EQ(Shown(1084), "0") << c.radio;
    }
}

// 0xFFFE reads as the signed 16-bit value -2, shown in upper-case hex and as four groups of four
// bits.
TEST_F(CommTesterDialogTest, GetsOneRegisterAsSignedHexAndBits) {
    instrument->SetRegister(kScratch, 0xFFFE);
    Type(1078, QString::number(kScratch));
    Click(1080);
    EXPECT_EQ(Shown(1084), "-2");
    EXPECT_EQ(Shown(1085), "FFFE");
    EXPECT_EQ(Shown(1086), "1111 1111 1111 1110");
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(CommTesterDialogTest, GetsAWeightAsScaledIntegerAndFloat) {
    // The live gross weight is a scaled integer; the same value put in the scratch registers as
    // a float and as a Modicon float reads back in both word orders.
    Click(1075);
    Type(1078, "40012");
    Click(1080);
    EXPECT_EQ(Shown(1085), "1"); // ORV 3: one decimal
    bool isNumber = false;
    // The live value changes, so the test checks only that it parses as an integer.
    QString::fromStdString(Shown(1084)).toInt(&isNumber);
    EXPECT_TRUE(isNumber) << Shown(1084);

    // -12.25 has the IEEE 754 bits 0xC1440000. Set as a float, its high word sits first, and the
    // float type reads it back as -12.250000, with six decimals.
    instrument->SetFloat(kScratch, -12.25F);
    Click(1076);
    Type(1078, QString::number(kScratch));
    Click(1080);
    EXPECT_EQ(Shown(1084), "-12.250000");
    Click(1094);
    Click(1080);
    EXPECT_EQ(Shown(1084), "0.000000"); // the words swapped: a number too small to show
    // With the words put the other way round, low word first, the swapped-word type reads -12.25
    // again.
    instrument->SetRegister(kScratch, 0x0000);
    instrument->SetRegister(kScratch + 1, 0xC144);
    Click(1080);
    EXPECT_EQ(Shown(1084), "-12.250000");
    EXPECT_TRUE(prompter.Prompts().empty());
}

// A long result is shown from its start: the binary field whole, a large float from its leading
// digits, scrolling in its field and whole in its tooltip.
TEST_F(CommTesterDialogTest, LongResultsAreShownWhole) {
    // True when the whole text fits between the field's text margins, measured in the field's own
    // font.
    const auto fits = [this](int id) {
        QLineEdit* field = Field(id);
        const QMargins margins = field->textMargins();
        return field->width() - margins.left() - margins.right() >=
               field->fontMetrics().horizontalAdvance(field->text());
    };
    instrument->SetRegister(kScratch, 0xFFFE);
    Type(1078, QString::number(kScratch));
    Click(1080);
    QApplication::processEvents();
    EXPECT_EQ(Shown(1086), "1111 1111 1111 1110");
    EXPECT_TRUE(fits(1086)) << Field(1086)->width();

    // -3e38 printed with six decimals runs past 40 characters. The cursor is left at 0, so the
    // leading digits are in view.
    instrument->SetFloat(kScratch, -3.0e38F);
    Click(1076);
    Click(1080);
    QApplication::processEvents();
    EXPECT_EQ(Shown(1084).substr(0, 4), "-300") << Shown(1084);
    EXPECT_GT(Shown(1084).size(), 40U);
    EXPECT_EQ(Field(1084)->toolTip(), Field(1084)->text()) << "it scrolls in its field";
    EXPECT_EQ(Field(1084)->cursorPosition(), 0);
    EXPECT_TRUE(prompter.Prompts().empty());
}

// Each bad value in the first send field gives one error prompt, owned by the dialog and titled
// with the application's name. Text that is not an integer gives message 4000 ("12a", "1.5");
// 40000 and -32769 give 4001.
TEST_F(CommTesterDialogTest, RefusedEntriesAreShownBeforeAnyTraffic) {
    Type(1077, QString::number(kScratch));
    const struct {
        const char* text;
        int message;
    } cases[] = {{"40000", 4001}, {"12a", 4000}, {"-32769", 4001}, {"1.5", 4000}};
    for (const auto& c : cases) {
        Type(1081, c.text);
        Click(1079);
        ASSERT_EQ(prompter.Prompts().size(), 1U) << c.text;
        const Prompt& shown = prompter.Prompts()[0];
        EXPECT_EQ(shown.text, LoadString(c.message)) << c.text;
        EXPECT_EQ(shown.icon, PromptIcon::Error);
        EXPECT_EQ(shown.caption, PromptCaption::AppTitle);
        EXPECT_EQ(shown.owner, ToOwnerHandle(&dialog));
        prompter.Clear();
    }
    // The integer of a scaled value holds 32 bits, no more.
    Click(1075);
    Type(1081, "2147483648");
    Type(1082, "0");
    Click(1079);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{LoadString(4001)});
    // No exchange on the line and the scratch register still at 0: the refusal comes before any
    // request is sent.
    EXPECT_TRUE(line.Exchanges().empty());
    EXPECT_EQ(Reg(kScratch), 0);
}

TEST_F(CommTesterDialogTest, SendsEveryFormatIntoTheInstrument) {
    // Rows: the data type's button, the texts typed into the send fields from the first, the
    // registers they give from the scratch register on (word orders as the instrument keeps them),
    // and the first send field's text afterwards where the dialog rewrites it.
    struct SendCase {
        const char* type;
        int typeButton;
        std::vector<const char*> typed;
        std::vector<std::uint16_t> registers;
        const char* shownAfter;
    };
    // In the three-register case each field is one signed word, so -2 becomes 0xFFFE. The scaled
    // integer -1 becomes two words of 0xFFFF followed by the decimals, 2. 1.5 is 0x3FC00000: the
    // float button keeps the high word first and kModiconFloatButton keeps the low word first. The
    // leading space is accepted, and both float types rewrite the field as 1.500000.
    const SendCase cases[] = {
        {"one register", kOneRegisterButton, {"-1"}, {0xFFFF}, nullptr},
        {"three registers",
         kThreeRegistersButton,
         {"1", "-2", "32767"},
         {0x0001, 0xFFFE, 0x7FFF},
         nullptr},
        {"scaled integer", kScaledIntegerButton, {"-1", "2"}, {0xFFFF, 0xFFFF, 0x0002}, nullptr},
        {"float", kFloatButton, {"1.5"}, {0x3FC0, 0x0000}, "1.500000"},
        {"Modicon float", kModiconFloatButton, {" 1.5"}, {0x0000, 0x3FC0}, "1.500000"},
    };
    // Set once, so every case writes from the scratch register and overwrites the previous case.
    Type(kSendStartField, QString::number(kScratch));
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.type);
        Click(c.typeButton);
        // Only as many send fields as the data type takes are typed.
        for (std::size_t i = 0; i < c.typed.size(); ++i)
            Type(kSendFields[i], c.typed[i]);
        Click(kSendDataButton);
        std::vector<std::uint16_t> registers;
        for (std::size_t i = 0; i < c.registers.size(); ++i)
            registers.push_back(Reg(kScratch + static_cast<int>(i)));
        EXPECT_EQ(registers, c.registers);
        if (c.shownAfter != nullptr) {
            EXPECT_EQ(Shown(kSendFields[0]), c.shownAfter);
        }
    }
    EXPECT_TRUE(prompter.Prompts().empty());
}

// Button 1093 with the default coil 0, and a start register of 39999 for a send or a get, are each
// reported as illegal transmit data without any traffic. A refused get fills the get fields with
// dashes.
TEST_F(CommTesterDialogTest, IllegalCoilAndStartRegistersAreReportedWithoutTraffic) {
    const std::string illegal = "COMMUNICATION ERROR\nIllegal transmit data.";
    Click(1093);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{illegal});
    Type(1077, "39999");
    Click(1079);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{illegal});
    Type(1078, "39999");
    Click(1080);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{illegal});
    EXPECT_EQ(Shown(1084), "----------");
    EXPECT_EQ(Shown(1085), "----------");
    EXPECT_TRUE(line.Exchanges().empty());
}

// Writing coil 16 with button 1093 moves the instrument from waiting for start to normal. Coil 999
// with button 1072 is answered with an illegal data address exception, shown in the comm layer's
// text for that result.
TEST_F(CommTesterDialogTest, SetsTheStartCoilAndShowsARefusedCoil) {
    instrument->SetState(sim::state::kWaitForStart);
    Type(1071, "16");
    Click(1093);
    EXPECT_EQ(instrument->State(), sim::state::kNormal);
    EXPECT_TRUE(prompter.Prompts().empty());
    // A coil the instrument does not have is answered with an exception.
    Type(1071, "999");
    Click(1072);
    EXPECT_EQ(TakeTexts(),
              std::vector<std::string>{CSerialComm::ResultText(kExceptionIllegalDataAddress)});
}

// Addresses 0 and 248, and text that is not a number, are refused before any request. Choosing
// another data type while the address is bad is refused too, and the type stays on one register,
// its labels included.
TEST_F(CommTesterDialogTest, AddressOutsideTheBusIsRefusedAndKeepsTheDataType) {
    for (const char* address : {"0", "248", "x"}) {
        Type(1070, address);
        Click(1080);
        EXPECT_EQ(TakeTexts(), std::vector<std::string>{"Enter an integer between 1 and 247."})
            << address;
    }
    Click(1076);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{"Enter an integer between 1 and 247."});
    EXPECT_TRUE(FindControl<QRadioButton>(&dialog, 1073)->isChecked());
    EXPECT_EQ(Label(1091), "Reg.1 (hex):");
    EXPECT_TRUE(line.Exchanges().empty());

    // Leaving the address field checks it too.
    Type(1070, "300");
    // Emitting editingFinished directly runs the same check that leaving the field triggers.
    emit Field(1070)->editingFinished();
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{"Enter an integer between 1 and 247."});
}

// Nothing answers at address 200. After the first try and two retries the tester asks once, with
// Retry and Cancel; the scripted Cancel ends the read, and the get fields show dashes.
TEST_F(CommTesterDialogTest, SilentAddressIsAskedAboutOnceAndShowsPlaceholders) {
    Type(1070, "200");
    prompter.ExpectQuestion(PromptAnswer::Cancel);
    Click(1080);
    ASSERT_EQ(prompter.Prompts().size(), 1U);
    EXPECT_EQ(prompter.Prompts()[0].buttons, PromptButtons::RetryCancel);
    EXPECT_EQ(line.Exchanges().size(), 3U); // 2 retries
    for (const int id : {1084, 1085, 1086})
        EXPECT_EQ(Shown(id), "----------") << id;
}

// The tester keeps its size and its fields' places whatever the data type and however long a
// result is: nothing moves under the user's pointer.
TEST_F(CommTesterDialogTest, KeepsItsSizeAndFieldsAcrossDataTypesAndLongResults) {
    // Lets the layout settle before the size and each field's rectangle in dialog coordinates are
    // recorded.
    QApplication::processEvents();
    const auto place = [this](int id) {
        QLineEdit* field = Field(id);
        return QRect(field->mapTo(&dialog, QPoint(0, 0)), field->size());
    };
    const int fields[] = {1081, 1082, 1083, 1084, 1085, 1086};
    const QSize size = dialog.size();
    std::map<int, QRect> places;
    for (const int id : fields)
        places[id] = place(id);
    // After each change, events are processed so the layout has run. Then the dialog size must be
    // unchanged, and so must the rectangle of every visible field; hidden fields are skipped,
    // since a data type may not show them.
    const auto unchanged = [&](const char* what) {
        QApplication::processEvents();
        EXPECT_EQ(dialog.size(), size) << what;
        for (const int id : fields) {
            if (Field(id)->isVisible()) {
                EXPECT_EQ(place(id), places[id]) << what << ", field " << id;
            }
        }
    };
    const std::pair<int, const char*> types[] = {{1074, "3 registers"},
                                                 {1075, "scaled integer"},
                                                 {1076, "float"},
                                                 {1094, "Modicon float"},
                                                 {1073, "1 register"}};
    for (const auto& [id, what] : types) {
        Click(id);
        unchanged(what);
    }
    instrument->SetRegister(kScratch, 0xFFFE);
    Type(1078, QString::number(kScratch));
    Click(1080);
    unchanged("a register in binary");
    test::Screenshot(&dialog, "comm_tester_binary");
    EXPECT_EQ(Shown(1086), "1111 1111 1111 1110");

    instrument->SetFloat(kScratch, -3.0e38F);
    Click(1076);
    Click(1080);
    // The long float must not widen the dialog or move any field.
    EXPECT_GT(Shown(1084).size(), 40U);
    unchanged("a float of 39 digits");
    test::Screenshot(&dialog, "comm_tester_float");
    EXPECT_EQ(Field(1084)->cursorPosition(), 0) << "from its first digit";
    EXPECT_TRUE(prompter.Prompts().empty());
}

} // namespace
} // namespace pondix

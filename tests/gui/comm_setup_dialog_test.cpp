/*
 * Drives the communication set-up dialog offscreen and checks, through its numbered controls, how
 * it shows the stored comm settings, checks the timeout and port entries, and writes settings only
 * on OK. The fixture builds its objects lazily: Record() creates the CCommSetup from the in-memory
 * settings and the fixed port list, and Dialog() creates and shows the dialog on that record. A
 * test must therefore fill settings and ports before its first call to either. Message boxes land
 * in the scripted prompter, where tests read them. The last test runs the dialog modally through
 * ChangeCommParameters and checks that the port is opened again only after OK.
 */
#include "comm/comm_setup_dialog.h"
#include "comm/serial_comm.h"
#include "fixed_port_lister.h"
#include "memory_settings.h"
#include "modal_helper.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "scripted_prompter.h"
#include "sim/bus.h"
#include "sim/bus_line.h"
#include "virtual_clock.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace pondix::test {
namespace {

class CommSetupDialogTest : public ::testing::Test {
protected:
    // Built on first use, so the values a test has put into settings and ports are already in
    // place; resetting setup makes the next call read the stored values again.
    CCommSetup& Record() {
        if (!setup)
            setup = std::make_unique<CCommSetup>(settings, ports);
        return *setup;
    }
    // The first call also builds the record, so it fixes what the dialog shows. Showing the dialog
    // makes isVisible meaningful and lets QTest clicks reach its buttons.
    CCommSetupDialog& Dialog() {
        if (!dialog) {
            dialog = std::make_unique<CCommSetupDialog>(Record(), prompter);
            dialog->show();
        }
        return *dialog;
    }
    // Looks a control up by its numeric id and records a failure naming the id when no control of
    // that type has it.
    template <class W> W* Control(int id) {
        W* control = FindControl<W>(&Dialog(), id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // Returns the label of the checked rate button as a number, for example 38400 when id 1007 of
    // 1000..1009 is checked, or 0 when none is checked.
    int CheckedBaud() {
        for (int id = 1000; id <= 1009; ++id)
            if (Control<QRadioButton>(id)->isChecked())
                return Control<QRadioButton>(id)->text().toInt();
        return 0;
    }
    // The same scan over the three parity buttons 1010..1012, returning the label (None, Even or
    // Odd), or an empty string when none is checked.
    QString CheckedParity() {
        for (int id = 1010; id <= 1012; ++id)
            if (Control<QRadioButton>(id)->isChecked())
                return Control<QRadioButton>(id)->text();
        return {};
    }
    // Collects every line of the port combo in display order, so a test can compare the whole
    // list, the leading NONE line included.
    QStringList PortLines() {
        QStringList lines;
        auto* combo = Control<QComboBox>(1396);
        for (int i = 0; i < combo->count(); ++i)
            lines << combo->itemText(i);
        return lines;
    }
    // Id 1 is OK. A real mouse click goes through the dialog's accept path, including its checks
    // of the entries.
    void ClickOk() { QTest::mouseClick(Control<QAbstractButton>(1), Qt::LeftButton); }

    // The record reads from this in-memory store and OK writes to it, so tests inspect it directly
    // to see what was stored.
    MemorySettings settings;
    // The machine's serial ports as given by SetPorts; empty unless a test sets them.
    FixedPortLister ports;
    // Keeps each prompt's text and owner instead of showing a message box.
    ScriptedPrompter prompter;
    std::unique_ptr<CCommSetup> setup;
    // Declared after setup, so it is destroyed first, before the record it was built on.
    std::unique_ptr<CCommSetupDialog> dialog;
};

// Pins the ids the other tests rely on: ten rate buttons from 1000 in rising order, parity
// 1010..1012, port combo 1396, timeout field 1373, echo check box 1397, and OK, Cancel and a
// hidden Help at 1, 2 and 9.
TEST_F(CommSetupDialogTest, ControlsByNumber) {
    const char* rates[] = {"300",  "600",   "1200",  "2400",  "4800",
                           "9600", "19200", "38400", "57600", "115200"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Control<QRadioButton>(1000 + i)->text(), rates[i]);
    EXPECT_EQ(Control<QRadioButton>(1010)->text(), "None");
    EXPECT_EQ(Control<QRadioButton>(1011)->text(), "Even");
    EXPECT_EQ(Control<QRadioButton>(1012)->text(), "Odd");
    EXPECT_NE(Control<QComboBox>(1396), nullptr);
    EXPECT_NE(Control<QLineEdit>(1373), nullptr);
    EXPECT_EQ(Control<QCheckBox>(1397)->text(), "The adapter &echoes what it sends");
    EXPECT_EQ(Control<QAbstractButton>(1)->text(), "OK");
    EXPECT_EQ(Control<QAbstractButton>(2)->text(), "Cancel");
    EXPECT_FALSE(Control<QAbstractButton>(9)->isVisible()) << "Help is hidden";
    EXPECT_EQ(Dialog().windowTitle(), "Communication set-up");
}

// The ports are given out of order, so the default port comes from the sorted list, not from the
// order of listing.
TEST_F(CommSetupDialogTest, EmptySettingsShowTheDefaults) {
    ports.SetPorts({{"/dev/ttyS1", "16550A"}, {"/dev/ttyS0", "16550A"}});
    EXPECT_EQ(CheckedBaud(), 9600);
    EXPECT_EQ(CheckedParity(), "None");
    EXPECT_EQ(Control<QLineEdit>(1373)->text(), "0");
    // Without a stored port the first port of the machine, as COM1 on a PC.
    EXPECT_EQ(Control<QComboBox>(1396)->currentText(), "/dev/ttyS0 (16550A)");
    ClickOk();
    EXPECT_EQ(Dialog().result(), QDialog::Accepted);
    // Parity is stored as one letter, N, E or O.
    EXPECT_EQ(settings.GetInt(kCommSection, kBaudValue, 0), 9600);
    EXPECT_EQ(settings.GetText(kCommSection, kParityValue, ""), "N");
    EXPECT_EQ(settings.GetText(kCommSection, kComPortValue, ""), "/dev/ttyS0");
    EXPECT_EQ(settings.GetInt(kCommSection, kAdditionalTimeoutValue, -1), 0);
}

// With no ports the combo holds only the NONE line, and that line is selected.
TEST_F(CommSetupDialogTest, NoPortsMeansNone) {
    EXPECT_EQ(PortLines(), QStringList{"NONE"});
    EXPECT_EQ(Control<QComboBox>(1396)->currentText(), "NONE");
}

// A rate that matches none of the ten buttons and an unknown parity letter fall back to 9600 and
// None, and OK overwrites the stored values with them.
TEST_F(CommSetupDialogTest, UnknownStoredValuesAreWrittenBackNormalised) {
    settings.SetInt(kCommSection, kBaudValue, 14400);
    settings.SetText(kCommSection, kParityValue, "X");
    EXPECT_EQ(CheckedBaud(), 9600);
    EXPECT_EQ(CheckedParity(), "None");
    ClickOk();
    EXPECT_EQ(settings.GetInt(kCommSection, kBaudValue, 0), 9600);
    EXPECT_EQ(settings.GetText(kCommSection, kParityValue, ""), "N");
}

// Every stored value is shown. Each change made in the controls is stored on OK and read back by
// the record, the echo flag as 1.
TEST_F(CommSetupDialogTest, StoredValuesAreShownAndOkStoresTheChanges) {
    ports.SetPorts({{"/dev/ttyUSB0", "FT232R"}, {"/dev/ttyS0", ""}});
    settings.SetInt(kCommSection, kBaudValue, 38400);
    settings.SetText(kCommSection, kParityValue, "O");
    settings.SetText(kCommSection, kComPortValue, "/dev/ttyUSB0");
    settings.SetInt(kCommSection, kAdditionalTimeoutValue, 250);
    EXPECT_EQ(CheckedBaud(), 38400);
    EXPECT_EQ(CheckedParity(), "Odd");
    EXPECT_EQ(Control<QComboBox>(1396)->currentText(), "/dev/ttyUSB0 (FT232R)");
    EXPECT_EQ(Control<QLineEdit>(1373)->text(), "250");
    EXPECT_FALSE(Control<QCheckBox>(1397)->isChecked());

    Control<QRadioButton>(1002)->click();
    Control<QRadioButton>(1011)->click();
    // Index 0 is NONE and the ports follow in sorted order, so index 1 is /dev/ttyS0 even though
    // it was listed second.
    Control<QComboBox>(1396)->setCurrentIndex(1); // /dev/ttyS0
    Control<QLineEdit>(1373)->setText("40");
    Control<QCheckBox>(1397)->click();
    ClickOk();
    EXPECT_EQ(settings.GetInt(kCommSection, kBaudValue, 0), 1200);
    EXPECT_EQ(settings.GetText(kCommSection, kParityValue, ""), "E");
    EXPECT_EQ(settings.GetText(kCommSection, kComPortValue, ""), "/dev/ttyS0");
    EXPECT_EQ(settings.GetInt(kCommSection, kAdditionalTimeoutValue, -1), 40);
    EXPECT_EQ(Record().BaudRate(), 1200);
    EXPECT_EQ(Record().ParityLetter(), 'E');
    EXPECT_EQ(Record().AdditionalTimeoutMs(), 40U);
    EXPECT_EQ(settings.GetInt(kCommSection, kAdapterEchoesValue, -1), 1);
    EXPECT_TRUE(Record().AdapterEchoes());
}

// Each refused text raises exactly one prompt owned by the dialog, keeps the dialog open and
// stores nothing. 1000 is the highest value accepted. The prompter is cleared on each pass, so the
// count covers only that click.
TEST_F(CommSetupDialogTest, TimeoutOutsideZeroToThousandIsRefused) {
    for (const char* refused : {"1001", "-1", "abc", ""}) {
        SCOPED_TRACE(refused);
        prompter.Clear();
        Control<QLineEdit>(1373)->setText(refused);
        ClickOk();
        ASSERT_EQ(prompter.Prompts().size(), 1U);
        EXPECT_EQ(prompter.Prompts()[0].text, "Enter an integer between 0 and 1000.");
        EXPECT_EQ(prompter.Prompts()[0].owner, ToOwnerHandle(&Dialog()));
        EXPECT_TRUE(Dialog().isVisible()) << "the dialog stays open";
        // An empty store shows that a refused OK wrote none of the other fields either.
        EXPECT_TRUE(settings.Values().empty()) << "nothing is stored";
    }
    prompter.Clear();
    Control<QLineEdit>(1373)->setText("1000");
    ClickOk();
    EXPECT_TRUE(prompter.Prompts().empty());
    EXPECT_EQ(Dialog().result(), QDialog::Accepted);
    EXPECT_EQ(settings.GetInt(kCommSection, kAdditionalTimeoutValue, -1), 1000);
}

// After NONE the ports follow in natural order, with the numeric part compared as a number: ttyS10
// comes after ttyS3, where plain text order would put it before.
TEST_F(CommSetupDialogTest, PortsInNaturalOrderAfterNone) {
    ports.SetPorts({{"/dev/ttyS10", "ten"}, {"/dev/ttyS3", "three"}, {"/dev/ttyS1", "one"}});
    EXPECT_EQ(PortLines(),
              (QStringList{"NONE", "/dev/ttyS1 (one)", "/dev/ttyS3 (three)", "/dev/ttyS10 (ten)"}));
}

// The combo is editable. Typed text is trimmed of surrounding spaces and stored as the port.
TEST_F(CommSetupDialogTest, ATypedDevicePathIsTaken) {
    ports.SetPorts({{"/dev/ttyS0", ""}});
    auto* combo = Control<QComboBox>(1396);
    ASSERT_TRUE(combo->isEditable());
    combo->setEditText("  /dev/serial/by-id/usb-FTDI-if00-port0 ");
    ClickOk();
    EXPECT_EQ(settings.GetText(kCommSection, kComPortValue, ""),
              "/dev/serial/by-id/usb-FTDI-if00-port0");

    // Typing the text of a listed line, or NONE, chooses that line.
    dialog.reset();
    // A fresh dialog on the same record, so the earlier edit does not carry over.
    Dialog();
    combo = Control<QComboBox>(1396);
    combo->setEditText("NONE");
    // NONE chosen by typing means no port, reported as an empty name.
    EXPECT_EQ(Dialog().ChosenPort(), "");
    combo->setEditText("/dev/ttyS0");
    EXPECT_EQ(Dialog().ChosenPort(), "/dev/ttyS0");
}

TEST_F(CommSetupDialogTest, ADeviceServerNameIsCheckedThenTakenAndShownAgain) {
    ports.SetPorts({{"/dev/ttyS0", ""}});
    auto* combo = Control<QComboBox>(1396);
    // A name that is not valid keeps the dialog open with the reason, and stores nothing.
    for (const char* refused : {"tcp://10.0.0.5:0", "tcp://10.0.0.5"}) {
        SCOPED_TRACE(refused);
        prompter.Clear();
        combo->setEditText(refused);
        ClickOk();
        ASSERT_EQ(prompter.Prompts().size(), 1U);
        EXPECT_EQ(prompter.Prompts()[0].text,
                  "A line through a serial device server is named tcp://HOST:PORT, with the "
                  "server's name or address and its TCP port (1-65535): \"" +
                      std::string(refused) + "\" is not such a name.");
        EXPECT_EQ(prompter.Prompts()[0].owner, ToOwnerHandle(&Dialog()));
        EXPECT_TRUE(Dialog().isVisible());
        EXPECT_TRUE(settings.Values().empty());
    }
    prompter.Clear();
    combo->setEditText("tcp://10.0.0.5:4001");
    ClickOk();
    EXPECT_TRUE(prompter.Prompts().empty());
    EXPECT_EQ(Dialog().result(), QDialog::Accepted);
    EXPECT_EQ(settings.GetText(kCommSection, kComPortValue, ""), "tcp://10.0.0.5:4001");

    // The next time, the server is the chosen line of the list.
    dialog.reset();
    // Resetting both makes Record() read the stored settings again. The stored server name then
    // becomes an extra line after the machine's ports and is selected, and ports without a
    // description show only their path.
    setup.reset();
    EXPECT_EQ(PortLines(), (QStringList{"NONE", "/dev/ttyS0", "tcp://10.0.0.5:4001"}));
    EXPECT_EQ(Control<QComboBox>(1396)->currentText(), "tcp://10.0.0.5:4001");
}

// Cancel after every control has been changed leaves the store identical, and the record still
// gives its earlier values: the defaults, apart from the stored port.
TEST_F(CommSetupDialogTest, CancelChangesNothing) {
    ports.SetPorts({{"/dev/ttyS0", ""}, {"/dev/ttyS1", ""}});
    settings.SetText(kCommSection, kComPortValue, "/dev/ttyS1");
    const auto stored = settings.Values();
    Control<QRadioButton>(1000)->click();
    Control<QRadioButton>(1012)->click();
    Control<QComboBox>(1396)->setCurrentIndex(1);
    Control<QLineEdit>(1373)->setText("999");
    Control<QCheckBox>(1397)->click();
    QTest::mouseClick(Control<QAbstractButton>(2), Qt::LeftButton);
    EXPECT_EQ(Dialog().result(), QDialog::Rejected);
    EXPECT_EQ(settings.Values(), stored);
    EXPECT_EQ(Record().BaudRate(), 9600);
    EXPECT_EQ(Record().ParityLetter(), 'N');
    EXPECT_EQ(Record().PortName(), "/dev/ttyS1");
    EXPECT_EQ(Record().AdditionalTimeoutMs(), 0U);
    EXPECT_FALSE(Record().AdapterEchoes());
}

// OnNextModal's callback acts on the dialog once ChangeCommParameters opens it. Cancel returns 0
// and leaves the open port alone. OK returns 1 and opens the line a second time, on the newly
// chosen device.
TEST_F(CommSetupDialogTest, ChangeCommParametersReopensThePortOnOkOnly) {
    sim::Bus bus;
    sim::BusLine line(bus);
    VirtualClock clock;
    ports.SetPorts({{"/dev/ttyS0", ""}, {"/dev/ttyS1", ""}});
    settings.SetText(kCommSection, kComPortValue, "/dev/ttyS0");
    CSerialComm comm(Record(), line, clock, prompter);
    // One successful open is the baseline that the open counts below are compared against.
    ASSERT_EQ(comm.OpenPort(), 1);
    ASSERT_EQ(line.OpenCount(), 1);

    OnNextModal<CCommSetupDialog>([](CCommSetupDialog* d) {
        // Index 2 is /dev/ttyS1: the lines are NONE, ttyS0, ttyS1.
        FindControl<QComboBox>(d, 1396)->setCurrentIndex(2);
        FindControl<QAbstractButton>(d, 2)->click();
    });
    EXPECT_EQ(ChangeCommParameters(comm, nullptr), 0);
    EXPECT_EQ(line.OpenCount(), 1);
    EXPECT_EQ(line.Device(), "/dev/ttyS0");

    OnNextModal<CCommSetupDialog>([](CCommSetupDialog* d) {
        FindControl<QComboBox>(d, 1396)->setCurrentIndex(2);
        FindControl<QAbstractButton>(d, 1)->click();
    });
    EXPECT_EQ(ChangeCommParameters(comm, nullptr), 1);
    EXPECT_EQ(line.OpenCount(), 2);
    EXPECT_EQ(line.Device(), "/dev/ttyS1");
    EXPECT_TRUE(comm.IsPortOpen());
}

} // namespace
} // namespace pondix::test

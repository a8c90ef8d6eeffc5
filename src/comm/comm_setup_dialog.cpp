/*
 * Shows the serial line's parameters in a dialog and writes the accepted ones back to a
 * CCommSetup. The constructor lays out baud and parity radio groups whose button ids are the
 * record's choices, a port combo box that also takes typed names, a timeout field and an echo
 * check, then fills them from the record. accept checks the chosen port name and the timeout
 * before it sets any value, so a refused entry changes neither the record nor the settings.
 * ChangeCommParameters runs the dialog and reopens the port only after OK.
 */
#include "comm/comm_setup_dialog.h"

#include "comm/port_access.h"
#include "comm/serial_comm.h"
#include "platform/prompter.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pondix {
namespace {

// Baud radios take 1000-1009, one per choice, and parity radios take 1010-1012.
constexpr int kFirstBaudRadio = 1000;
constexpr int kFirstParityRadio = 1010;
constexpr int kPortList = 1396;
constexpr int kTimeoutField = 1373;
constexpr int kEchoCheck = 1397;
constexpr int kEchoTextId = 61009;
constexpr int kOkButton = 1;
constexpr int kCancelButton = 2;
constexpr int kHelpButton = 9;
constexpr int kDialogCaptionId = 129;

const char* const kParityTexts[] = {"None", "Even", "Odd"};

} // namespace

CCommSetupDialog::CCommSetupDialog(CCommSetup& setup, Prompter& prompter, QWidget* parent)
    : QDialog(parent), setup_(setup), prompter_(prompter) {
    setWindowTitle(tr("Communication set-up"));
    SetControlId(this, kDialogCaptionId);

    auto* grid = new QGridLayout;

    auto* baudLabel = new QLabel(tr("&Baud rate:"));
    grid->addWidget(baudLabel, 0, 0, Qt::AlignTop);
    auto* baudGrid = new QGridLayout;
    baud_ = new QButtonGroup(this);
    for (int choice = 0; choice < kBaudChoiceCount; ++choice) {
        auto* radio = new QRadioButton(QString::number(kBaudRates[choice]));
        SetControlId(radio, kFirstBaudRadio + choice);
        // The button id is the choice index, so checkedId() hands back the record's baud choice
        // directly.
        baud_->addButton(radio, choice);
        // Five radios per row, with choices 0-4 on the first row and 5-9 on the second.
        baudGrid->addWidget(radio, choice / 5, choice % 5);
    }
    baudLabel->setBuddy(baud_->button(0));
    grid->addLayout(baudGrid, 0, 1, 1, 2);

    auto* parityLabel = new QLabel(tr("&Parity:"));
    grid->addWidget(parityLabel, 1, 0);
    auto* parityRow = new QHBoxLayout;
    parity_ = new QButtonGroup(this);
    for (int choice = 0; choice < 3; ++choice) {
        auto* radio = new QRadioButton(tr(kParityTexts[choice]));
        SetControlId(radio, kFirstParityRadio + choice);
        // The ids 0, 1 and 2 match the record's parity choices: none, even, odd.
        parity_->addButton(radio, choice);
        parityRow->addWidget(radio);
    }
    parityRow->addStretch();
    parityLabel->setBuddy(parity_->button(0));
    grid->addLayout(parityRow, 1, 1, 1, 2);

    // The master always configures the line with two stop bits, so that is what the dialog says.
    // The label's mnemonic leads, past the fixed texts, to the port list.
    auto* stopBitsLabel = new QLabel(tr("&Stop bits:"));
    grid->addWidget(stopBitsLabel, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("2")), 2, 1);
    grid->addWidget(new QLabel(tr("Data bits:")), 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("8")), 3, 1);

    auto* portLabel = new QLabel(tr("&Com port:"));
    grid->addWidget(portLabel, 4, 0);
    port_ = new QComboBox;
    SetControlId(port_, kPortList);
    // Pseudo-terminals and /dev/serial/by-id names are found by no enumeration: the line of the
    // list also takes a typed device path, or the name of a serial device server.
    port_->setEditable(true);
    // Typed text is not added to the items, so the items stay exactly those built from ports_.
    port_->setInsertPolicy(QComboBox::NoInsert);
    // Many USB adapters and every pseudo-terminal are missing from the system's list.
    port_->setToolTip(QString::fromStdString(LoadString(str::kPortListHint)));
    port_->lineEdit()->setPlaceholderText(tr("or type a device path, e.g. /dev/ttyUSB0"));
    port_->setMinimumContentsLength(28);
    port_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    portLabel->setBuddy(port_);
    stopBitsLabel->setBuddy(port_);
    grid->addWidget(port_, 4, 1, 1, 2);

    auto* timeoutLabel = new QLabel(tr("&Additional receive timeout:"));
    grid->addWidget(timeoutLabel, 5, 0);
    timeout_ = new QLineEdit;
    SetControlId(timeout_, kTimeoutField);
    timeout_->setMaximumWidth(80);
    timeoutLabel->setBuddy(timeout_);
    auto* timeoutRow = new QHBoxLayout;
    timeoutRow->addWidget(timeout_);
    timeoutRow->addWidget(new QLabel(tr("ms")));
    timeoutRow->addStretch();
    grid->addLayout(timeoutRow, 5, 1, 1, 2);
    grid->addWidget(new QLabel(tr("(To be used when connected to serial ports at I/O modules)")), 6,
                    0, 1, 3);
    echo_ = new QCheckBox(QString::fromStdString(LoadString(kEchoTextId)));
    SetControlId(echo_, kEchoCheck);
    grid->addWidget(echo_, 7, 0, 1, 3);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::Help);
    SetControlId(buttons->button(QDialogButtonBox::Ok), kOkButton);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), kCancelButton);
    QPushButton* help = buttons->button(QDialogButtonBox::Help);
    help->setText(tr("&Help"));
    SetControlId(help, kHelpButton);
    // The Help button keeps its id but stays hidden.
    help->hide();
    connect(buttons, &QDialogButtonBox::accepted, this, &CCommSetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCommSetupDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    FillFromRecord();
}

// ports_ keeps the list the items were built from, so ChosenPort can map a shown line back to its
// name. When the record's port is not in the list, NONE at index 0 stays selected.
void CCommSetupDialog::FillFromRecord() {
    ports_ = setup_.BuildPortList();
    int current = 0;
    for (std::size_t i = 0; i < ports_.size(); ++i) {
        port_->addItem(QString::fromStdString(ports_[i].display));
        if (!ports_[i].name.empty() && ports_[i].name == setup_.PortName())
            current = static_cast<int>(i);
    }
    port_->setCurrentIndex(current);

    const int baud = setup_.BaudChoice();
    // A choice out of range checks 9600, or no parity below, since button() returns null for an
    // unknown id.
    baud_->button(baud >= 0 && baud < kBaudChoiceCount ? baud : kDefaultBaudChoice)
        ->setChecked(true);
    const int parity = setup_.ParityChoice();
    parity_->button(parity >= 0 && parity < 3 ? parity : 0)->setChecked(true);
    timeout_->setText(QString::number(setup_.AdditionalTimeoutMs()));
    echo_->setChecked(setup_.AdapterEchoes());
}

std::string CCommSetupDialog::ChosenPort() const {
    // Text matching a shown line gives that entry's name, and an empty text or NONE gives no port.
    // Any other text is a typed name taken as it stands after trimming, so " /dev/ttyUSB0 " gives
    // /dev/ttyUSB0.
    const QString text = port_->currentText().trimmed();
    for (const auto& entry : ports_)
        if (text == QString::fromStdString(entry.display))
            return entry.name;
    if (text.isEmpty() || text == QString::fromLatin1(kNoPortText))
        return "";
    return text.toStdString();
}

void CCommSetupDialog::accept() {
    // A non-empty problem text refuses the port name before anything is set, and the port text is
    // selected for correction.
    if (const std::string problem = NetworkPortNameProblem(ChosenPort()); !problem.empty()) {
        prompter_.Ask({ToOwnerHandle(this), problem, PromptIcon::Warning, PromptButtons::Ok,
                       PromptCaption::AppTitle});
        port_->setFocus();
        port_->lineEdit()->selectAll();
        return;
    }
    bool number = false;
    // toUInt fails on signs and non-digits, so "-1" or "12a" is refused. "1500" parses but is
    // above 1000 and is refused as well.
    const uint timeout = timeout_->text().trimmed().toUInt(&number);
    if (!number || timeout > kMaxAdditionalTimeoutMs) {
        const QString text =
            tr("Enter an integer between %1 and %2.").arg(0).arg(kMaxAdditionalTimeoutMs);
        prompter_.Ask({ToOwnerHandle(this), text.toStdString(), PromptIcon::Warning,
                       PromptButtons::Ok, PromptCaption::AppTitle});
        timeout_->setFocus();
        timeout_->selectAll();
        return;
    }
    // Every value is set only after both checks pass, then all are stored together.
    setup_.SetBaudChoice(baud_->checkedId());
    setup_.SetParityChoice(parity_->checkedId());
    setup_.SetPortName(ChosenPort());
    setup_.SetAdditionalTimeoutMs(timeout);
    setup_.SetAdapterEchoes(echo_->isChecked());
    setup_.Store();
    QDialog::accept();
}

// Returns 1 after OK, having reopened the port with the new values. Returns 0 after Cancel without
// reopening it.
int ChangeCommParameters(CSerialComm& comm, QWidget* parent) {
    CCommSetupDialog dialog(comm.Setup(), comm.GetPrompter(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    // The owner is the parent's top-level window, or none without a parent.
    comm.OpenPort(ToOwnerHandle(parent ? parent->window() : nullptr));
    return 1;
}

} // namespace pondix

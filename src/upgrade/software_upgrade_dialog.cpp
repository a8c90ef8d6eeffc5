/*
 * Builds the upgrade dialog's Qt controls and binds them to a CSoftwareUpgrade record. Each
 * command handler copies the address and backup folder from the controls into the record with
 * TakeData, runs the record's command, then redraws the controls from the record with ShowData, so
 * data goes controls to record before a command and record to controls after it. A focus-out
 * filter on the address field takes the address when focus leaves it for somewhere other than a
 * dialog button. After a successful upgrade the backup made before it is kept in upgradedBackup_,
 * which turns on comparing the instrument's set-up with that backup and restoring it.
 */
#include "upgrade/software_upgrade_dialog.h"

#include "comm/bus_address.h"
#include "comm/serial_comm.h"
#include "comm/text_arguments.h"
#include "files/restore.h"
#include "files/setup_file.h"
#include "files/setup_file_diff.h"
#include "instrument/field_entry.h"
#include "instrument/instrument_ops.h"
#include "instrument/registers.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "widgets/procedure_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pondix {
namespace {

// The system's texts end their lines with CR LF; the text box wants plain line ends.
QString DisplayText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    // For example "a\r\nb" becomes "a\nb".
    shown.remove(u'\r');
    return shown;
}

QPushButton* Button(QWidget* parent, int id, const QString& text) {
    auto* button = SetControlId(new QPushButton(text, parent), id);
    // Keeps Enter in the address field from pressing a button of the dialog.
    button->setAutoDefault(false);
    return button;
}

QPlainTextEdit* InfoBox(QWidget* parent, int id) {
    auto* box = SetControlId(new QPlainTextEdit(parent), id);
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Room for about 80 average characters across and three lines down, plus 16 pixels.
    box->setMinimumWidth(box->fontMetrics().averageCharWidth() * 80);
    box->setFixedHeight(box->fontMetrics().lineSpacing() * 3 + 16);
    return box;
}

QGroupBox* Group(QWidget* parent, const QString& title, QLayout* content) {
    auto* group = new QGroupBox(title, parent);
    group->setLayout(content);
    return group;
}

} // namespace

CSoftwareUpgradeDialog::CSoftwareUpgradeDialog(CSerialComm& comm, SettingsStore& settings,
                                               QWidget* parent)
    : QDialog(parent), comm_(comm), upgrade_(comm, settings) {
    setWindowTitle(QStringLiteral("Instrument software upgrade"));

    path_ = SetControlId(new QLineEdit(this), ctl::kSoftwarePath);
    // Only ShowData writes the path, from the record.
    path_->setReadOnly(true);
    selectFile_ = Button(this, ctl::kSelectFile, QStringLiteral("&Select file"));
    fileInfo_ = InfoBox(this, ctl::kSoftwareInfo);
    instrumentInfo_ = InfoBox(this, ctl::kInstrumentProgramInfo);
    auto* getInfo = Button(this, ctl::kGetInstrumentInfo, QStringLiteral("&Get instr. info"));
    address_ = SetControlId(new QLineEdit(this), ctl::kUpgradeAddress);
    // Wide enough for five digits plus 16 pixels.
    address_->setMaximumWidth(address_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) +
                              16);
    // Lets eventFilter see the field lose focus.
    address_->installEventFilter(this);
    auto* defaultSetUp = Button(this, ctl::kDefaultSetUp, QStringLiteral("Make default set-up"));
    startUpgrade_ = Button(this, ctl::kStartUpgrade, QStringLiteral("Start upgrade"));
    auto* close = Button(this, ctl::kClose, QStringLiteral("&Close"));
    // The backup of the set-up before the work, and what can be done with it afterwards.
    backupFirst_ =
        new QCheckBox(QString::fromStdString(LoadString(str::kUpgradeBackupFirst)), this);
    backupFirst_->setChecked(true);
    backupFolder_ = new QLineEdit(this);
    backupFolder_->setReadOnly(true);
    auto* changeFolder =
        new QPushButton(QString::fromStdString(LoadString(str::kUpgradeChangeFolder)), this);
    compareBackup_ =
        new QPushButton(QString::fromStdString(LoadString(str::kUpgradeCompareBackup)), this);
    restoreBackup_ =
        new QPushButton(QString::fromStdString(LoadString(str::kUpgradeRestoreBackup)), this);
    // The default folder is "Pondix backups" in the home folder; SetBackupFolder also checks the
    // box.
    SetBackupFolder(
        QDir(QDir::homePath()).filePath(QStringLiteral("Pondix backups")).toStdString());

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(path_, 1);
    fileRow->addWidget(selectFile_);
    auto* fileInfoRow = new QHBoxLayout;
    fileInfoRow->addWidget(fileInfo_);
    auto* instrumentRow = new QHBoxLayout;
    instrumentRow->addWidget(instrumentInfo_, 1);
    instrumentRow->addWidget(getInfo, 0, Qt::AlignTop);
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(address_);
    auto* defaultRow = new QHBoxLayout;
    defaultRow->addWidget(defaultSetUp);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Group(this, QStringLiteral("Instrument address"), addressRow));
    bottom->addWidget(Group(this, QStringLiteral("Default set-up"), defaultRow));
    bottom->addStretch(1);
    auto* commands = new QVBoxLayout;
    commands->addWidget(startUpgrade_);
    commands->addWidget(close);
    bottom->addLayout(commands);

    auto* backupRow = new QHBoxLayout;
    backupRow->addWidget(backupFirst_);
    backupRow->addWidget(backupFolder_, 1);
    backupRow->addWidget(changeFolder);
    backupRow->addWidget(compareBackup_);
    backupRow->addWidget(restoreBackup_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Group(this, QStringLiteral("Selected software file"), fileRow));
    layout->addWidget(Group(this, QStringLiteral("Software file information"), fileInfoRow));
    layout->addWidget(Group(this, QStringLiteral("Instrument program information"), instrumentRow));
    layout->addWidget(
        Group(this, QString::fromStdString(LoadString(str::kUpgradeBackupFolder)), backupRow));
    layout->addLayout(bottom);

    connect(selectFile_, &QPushButton::clicked, this, &CSoftwareUpgradeDialog::OnSelectFile);
    connect(getInfo, &QPushButton::clicked, this, &CSoftwareUpgradeDialog::OnGetInstrumentInfo);
    connect(defaultSetUp, &QPushButton::clicked, this, &CSoftwareUpgradeDialog::OnMakeDefaultSetUp);
    connect(startUpgrade_, &QPushButton::clicked, this, &CSoftwareUpgradeDialog::OnStartUpgrade);
    connect(close, &QPushButton::clicked, this, &CSoftwareUpgradeDialog::reject);
    connect(changeFolder, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, QString::fromStdString(LoadString(str::kUpgradeBackupFolder)),
            backupFolder_->text());
        // An empty name means the folder dialog was cancelled; the folder stays as it was.
        if (!folder.isEmpty())
            SetBackupFolder(folder.toStdString());
    });
    connect(compareBackup_, &QPushButton::clicked, this, &CSoftwareUpgradeDialog::OnCompareBackup);
    connect(restoreBackup_, &QPushButton::clicked, this, &CSoftwareUpgradeDialog::OnRestoreBackup);
    // Both start disabled, since no upgrade has run yet.
    ShowBackupCommands();
    // textEdited fires only on the user's edits, not on the setText in ShowData, so redrawing the
    // address does not clear the instrument's information.
    connect(address_, &QLineEdit::textEdited, this, [this] {
        upgrade_.OnAddressChanged();
        ShowInstrumentInfo();
    });
    ShowData();
}

CSoftwareUpgradeDialog::~CSoftwareUpgradeDialog() = default;

bool CSoftwareUpgradeDialog::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the address takes it, unless for a button of the dialog, which takes it itself, or
    // for another window (a message box).
    if (watched == address_ && event->type() == QEvent::FocusOut) {
        // ActiveWindowFocusReason comes when another window, such as a message box, takes focus;
        // skipping it keeps TakeData's own refusal box from making it run again.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const auto* next = QApplication::focusWidget();
        // A dialog button's handler calls TakeData itself, so taking the address here too would
        // show a refusal twice.
        const bool toButton = next != nullptr && next->window() == this &&
                              qobject_cast<const QPushButton*>(next) != nullptr;
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !toButton &&
            isVisible())
            TakeData();
    }
    return QDialog::eventFilter(watched, event);
}

bool CSoftwareUpgradeDialog::TakeData() {
    // Empty when the text is not a whole number from kFirstAddress to kLastAddress; the refusal
    // has then been shown.
    const auto address = TakeWholeNumber(address_->text().toStdString(), kFirstAddress,
                                         kLastAddress, comm_.GetPrompter(), ToOwnerHandle(this));
    if (!address) {
        // Focus goes back with the text selected so the address can be typed again.
        address_->setFocus();
        address_->selectAll();
        return false;
    }
    upgrade_.address = static_cast<int>(*address);
    // An unchecked box gives an empty folder, which with no backup file makes BackUpFirst skip the
    // backup.
    upgrade_.backupFolder = backupFirst_->isChecked() ? backupFolder_->text().toStdString() : "";
    return true;
}

void CSoftwareUpgradeDialog::SetBackupFolder(const std::string& folder) {
    backupFolder_->setText(QString::fromStdString(folder));
    // Choosing a folder turns the backup on.
    backupFirst_->setChecked(true);
}

void CSoftwareUpgradeDialog::ShowBackupCommands() {
    // Both are enabled only while a backup from a successful upgrade is remembered.
    compareBackup_->setEnabled(!upgradedBackup_.empty());
    restoreBackup_->setEnabled(!upgradedBackup_.empty());
}

TypeIndexResult CSoftwareUpgradeDialog::UpgradedInstrumentType() {
    // Without such a backup, or with a refused address, a default result comes back and the
    // instrument is not asked.
    if (upgradedBackup_.empty() || !TakeData())
        return {};
    // The type is read from the instrument as it is now, after the upgrade.
    return ReadTypeIndex(comm_, upgrade_.address, reg::kType, ToOwnerHandle(this));
}

void CSoftwareUpgradeDialog::OnCompareBackup() {
    const TypeIndexResult type = UpgradedInstrumentType();
    if (!type.ok)
        return;
    const OwnerHandle owner = ToOwnerHandle(this);
    CSetUpFile file(comm_.GetPrompter());
    file.SetFileName(upgradedBackup_);
    std::vector<SetUpDifference> differences;
    // On false nothing is shown here.
    if (!CompareSetUpFile(comm_, file, type.typeIndex, upgrade_.address, owner, differences))
        return;
    std::string text =
        LoadStringWith(differences.empty() ? str::kUpgradeSetUpSame : str::kUpgradeSetUpDiffers,
                       {upgradedBackup_});
    for (const SetUpDifference& d : differences)
        text += "\n" + d.label + "\t" + d.fileText + "\t" + d.instrumentText;
    comm_.GetPrompter().Ask({owner, text, PromptIcon::Information, PromptButtons::Ok});
}

void CSoftwareUpgradeDialog::OnRestoreBackup() {
    const TypeIndexResult type = UpgradedInstrumentType();
    if (!type.ok)
        return;
    CSetUpFile file(comm_.GetPrompter());
    file.SetFileName(upgradedBackup_);
    RunRestore(comm_, file, type.typeIndex, upgrade_.address, ToOwnerHandle(this));
}

void CSoftwareUpgradeDialog::ShowData() {
    const QString path = QString::fromStdString(upgrade_.path);
    // Set only when it differs, so an unchanged field keeps its cursor and selection.
    if (path_->text() != path)
        path_->setText(path);
    // Scrolled to the right: the file's name shows.
    path_->setCursorPosition(static_cast<int>(path.size()));
    const QString address = QString::number(upgrade_.address);
    if (address_->text() != address)
        address_->setText(address);
    fileInfo_->setPlainText(DisplayText(upgrade_.fileInfoText));
    ShowInstrumentInfo();
}

void CSoftwareUpgradeDialog::ShowInstrumentInfo() {
    instrumentInfo_->setPlainText(DisplayText(upgrade_.instrumentInfoText));
    // Painted at once, since this is also called in the middle of StartUpgrade's work, before the
    // event loop runs again.
    instrumentInfo_->repaint();
}

void CSoftwareUpgradeDialog::OnSelectFile() {
    TakeData(); // a refused address is shown; the file is chosen all the same
    const FileSelection selection = upgrade_.SelectFile(ToOwnerHandle(this));
    // Focus moves to the next step: the upgrade when the file was accepted, the file button again
    // when it was refused.
    if (selection == FileSelection::Accepted)
        startUpgrade_->setFocus();
    else if (selection == FileSelection::Refused)
        selectFile_->setFocus();
    ShowData();
}

void CSoftwareUpgradeDialog::OnGetInstrumentInfo() {
    if (!TakeData())
        return;
    upgrade_.GetInstrumentInfo(ToOwnerHandle(this));
    ShowData();
}

void CSoftwareUpgradeDialog::OnMakeDefaultSetUp() {
    if (!TakeData())
        return;
    // The result is not needed; MakeDefaultSetUp has told its outcome itself.
    upgrade_.MakeDefaultSetUp(ToOwnerHandle(this));
}

void CSoftwareUpgradeDialog::OnStartUpgrade() {
    // An address that is refused is no address to load software into.
    if (!TakeData())
        return;
    // The whole dialog is repainted at once, because StartUpgrade calls this between steps of work
    // that does not return to the event loop.
    const auto showData = [this] {
        ShowData();
        repaint();
    };
    // Cleared before the start, so a refused or failed upgrade leaves no backup to compare with or
    // restore.
    upgradedBackup_.clear();
    ShowBackupCommands();
    const std::unique_ptr<CProgramInstrument> procedure =
        upgrade_.StartUpgrade(ToOwnerHandle(this), showData);
    // Redrawn even when the upgrade stopped, since the file's and the instrument's information may
    // have changed on the way.
    ShowData();
    if (!procedure)
        return;
    {
        CProcedureDialog progress(*procedure, this);
        // The procedure's messages belong to the progress dialog while it runs; the block ends it
        // before FinishUpgrade tells the outcome over this dialog.
        procedure->SetMessageOwner(ToOwnerHandle(&progress));
        progress.exec();
    }
    upgrade_.FinishUpgrade(*procedure, ToOwnerHandle(this), showData);
    // The backup is remembered only on success; it stays empty when no backup was made.
    upgradedBackup_ = procedure->Succeeded() ? upgrade_.lastBackup : std::string();
    ShowBackupCommands();
    ShowData();
}

} // namespace pondix

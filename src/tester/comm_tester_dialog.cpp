/*
 * The Qt dialog in front of CCommTester. Each action first validates and copies the widgets into
 * the tester (TakeFields), then runs the tester's exchange, then writes every tester field back
 * into the widgets (ShowFields). Between actions the tester holds the values, so the widgets are
 * refilled from it after each one. ApplyLayout sets the labels and the visible value fields for
 * the current data type. A guard flag keeps TakeFields from running again while its own error box
 * takes the focus.
 */
#include "tester/comm_tester_dialog.h"

#include "comm/bus_address.h"
#include "comm/serial_comm.h"
#include "instrument/field_entry.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/string_table.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pondix {
namespace {

// type is the button's id in the button group, and id is its control id.
struct DataTypeButton {
    int type;
    int id;
    const char* text;
};
// The group ids are TesterDataType values, so idClicked hands the type straight to
// OnDataTypeClicked.
constexpr DataTypeButton kDataTypeButtons[] = {
    {kTesterOneRegister, 1073, "1 Reg.(signed)"},   {kTesterThreeRegisters, 1074, "3 Reg.(signed)"},
    {kTesterScaledInteger, 1075, "Scaled integer"}, {kTesterFloat, 1076, "Float"},
    {kTesterModiconFloat, 1094, "Modicon float"},
};

constexpr std::array<int, 3> kSendFieldIds{1081, 1082, 1083};
constexpr std::array<int, 3> kGetFieldIds{1084, 1085, 1086};
constexpr std::array<int, 3> kSendLabelIds{1087, 1088, 1089};
constexpr std::array<int, 3> kGetLabelIds{1090, 1091, 1092};

QString ToQ(const std::string& text) {
    return QString::fromStdString(text);
}
std::string FromQ(const QString& text) {
    return text.toStdString();
}

QLineEdit* NumberField(QWidget* parent, int id) {
    return SetControlId(new QLineEdit(parent), id);
}

// With autoDefault off, no button becomes the dialog's default when it gets focus, so Enter in a
// field does not press it.
QPushButton* Button(QWidget* parent, int id, const char* text) {
    auto* button = SetControlId(new QPushButton(QString::fromLatin1(text), parent), id);
    button->setAutoDefault(false);
    return button;
}

// A value field has room for a register in binary; a longer result (a float of 39 digits)
// scrolls inside its field from its first digit, and its tooltip shows it whole.
constexpr const char* kWidestUsualValue = "0000 0000 0000 0000";

void FixValueWidth(QLineEdit* field) {
    // The size hint minus 17 'x' widths leaves the frame and margins. For example, a 150-pixel
    // hint with 7-pixel x's leaves 31.
    constexpr int kHintChars = 17; // the characters a line edit's own size hint makes room for
    const QFontMetrics metrics(field->font());
    const int chrome =
        field->sizeHint().width() - metrics.horizontalAdvance(QLatin1Char('x')) * kHintChars;
    // The clamp covers a style whose hint is narrower than 17 characters. One average character is
    // added as slack.
    field->setFixedWidth(metrics.horizontalAdvance(QString::fromLatin1(kWidestUsualValue)) +
                         std::max(chrome, 0) + metrics.averageCharWidth());
    // A field the data type does not use keeps its place: nothing moves with the data type.
    QSizePolicy policy = field->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    field->setSizePolicy(policy);
}

void ShowResult(QLineEdit* field, const QString& text) {
    field->setText(text);
    field->setCursorPosition(0);
    field->setToolTip(text);
}

// The width of the widest value label of any data type.
int WidestLabel(QLabel& label) {
    int width = 0;
    for (int type = 0; type < kTesterDataTypeCount; ++type) {
        const TesterLayout& layout = TesterLayoutOf(type);
        for (const auto& ids : {layout.sendLabels, layout.getLabels}) {
            for (const int id : ids) {
                if (id == 0)
                    continue;
                label.setText(QString::fromStdString(LoadString(id)));
                width = std::max(width, label.sizeHint().width());
            }
        }
    }
    // Cleared so the measuring text does not linger. ApplyLayout sets the real text later.
    label.clear();
    return width;
}

// Focus and selection let the user retype the refused field straight away.
void Refuse(QLineEdit* field) {
    field->setFocus();
    field->selectAll();
}

} // namespace

CCommTesterDialog::CCommTesterDialog(CSerialComm& comm, QWidget* parent)
    : QDialog(parent), tester_(comm) {
    setWindowTitle(QStringLiteral("Communication tester"));

    auto* registers = new QGroupBox(QStringLiteral("Registers"), this);
    address_ = NumberField(registers, 1070);
    auto* registersLayout = new QHBoxLayout(registers);
    registersLayout->addWidget(new QLabel(QStringLiteral("Instrument address:"), registers));
    registersLayout->addWidget(address_);

    auto* types = new QGroupBox(QStringLiteral("Data type"), this);
    auto* typesLayout = new QVBoxLayout(types);
    dataTypes_ = new QButtonGroup(this);
    for (const DataTypeButton& b : kDataTypeButtons) {
        auto* radio = SetControlId(new QRadioButton(QString::fromLatin1(b.text), types), b.id);
        dataTypes_->addButton(radio, b.type);
        typesLayout->addWidget(radio);
    }

    // Builds the send or get group and fills the caller's start-field pointer and arrays by
    // reference. The action button moves into the group below the three values.
    auto valueGroup = [this](const QString& title, QLineEdit*& start, int startId,
                             std::array<QLabel*, 3>& labels, const std::array<int, 3>& labelIds,
                             std::array<QLineEdit*, 3>& fields, const std::array<int, 3>& fieldIds,
                             QPushButton* action) {
        auto* group = new QGroupBox(title, this);
        auto* grid = new QGridLayout(group);
        start = NumberField(group, startId);
        grid->addWidget(new QLabel(QStringLiteral("Start register:"), group), 0, 0);
        grid->addWidget(start, 0, 1);
        for (int i = 0; i < 3; ++i) {
            const auto n = static_cast<std::size_t>(i);
            labels[n] = SetControlId(new QLabel(group), labelIds[n]);
            fields[n] = NumberField(group, fieldIds[n]);
            FixValueWidth(fields[n]);
            grid->addWidget(labels[n], i + 1, 0);
            grid->addWidget(fields[n], i + 1, 1);
        }
        // The labels of every data type fit without moving the fields.
        grid->setColumnMinimumWidth(0, WidestLabel(*labels[0]));
        // The button was created with the dialog as parent and is reparented into its group here.
        action->setParent(group);
        grid->addWidget(action, 4, 1);
        return group;
    };
    auto* send = Button(this, 1079, "&Send data");
    auto* get = Button(this, 1080, "&Get data");
    auto* sendGroup = valueGroup(QStringLiteral("Send data"), sendStart_, 1077, sendLabels_,
                                 kSendLabelIds, sendFields_, kSendFieldIds, send);
    auto* getGroup = valueGroup(QStringLiteral("Get data"), getStart_, 1078, getLabels_,
                                kGetLabelIds, getFields_, kGetFieldIds, get);
    // Only ShowFields writes the get fields.
    for (QLineEdit* field : getFields_)
        field->setReadOnly(true);

    auto* coils = new QGroupBox(QStringLiteral("Coils"), this);
    coil_ = NumberField(coils, 1071);
    auto* setCoil = Button(coils, 1093, "Set coil");
    auto* clearCoil = Button(coils, 1072, "Clear coil");
    auto* coilsLayout = new QHBoxLayout(coils);
    coilsLayout->addWidget(new QLabel(QStringLiteral("Coil number:"), coils));
    coilsLayout->addWidget(coil_);
    coilsLayout->addWidget(setCoil);
    coilsLayout->addWidget(clearCoil);

    auto* close = Button(this, 2, "&Close");

    auto* layout = new QGridLayout(this);
    // The dialog cannot be resized. Its size follows the layout.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(registers, 0, 0);
    layout->addWidget(types, 1, 0, 2, 1);
    layout->addWidget(sendGroup, 0, 1, 2, 1);
    layout->addWidget(getGroup, 0, 2, 2, 1);
    layout->addWidget(coils, 2, 1, 1, 2);
    layout->addWidget(close, 3, 2, Qt::AlignRight);

    connect(dataTypes_, &QButtonGroup::idClicked, this, &CCommTesterDialog::OnDataTypeClicked);
    connect(send, &QPushButton::clicked, this, &CCommTesterDialog::OnSend);
    connect(get, &QPushButton::clicked, this, &CCommTesterDialog::OnGet);
    connect(setCoil, &QPushButton::clicked, this, [this] { OnCoil(true); });
    connect(clearCoil, &QPushButton::clicked, this, [this] { OnCoil(false); });
    connect(close, &QPushButton::clicked, this, &CCommTesterDialog::reject);
    // Only the address field is validated as soon as editing ends. The result is ignored because
    // TakeFields has already refused the field.
    connect(address_, &QLineEdit::editingFinished, this, [this] { TakeFields(); });

    // SetDataType resets the get values, ShowFields fills the widgets and checks the type button,
    // and ApplyLayout then labels and hides fields.
    tester_.SetDataType(kTesterOneRegister);
    ShowFields();
    ApplyLayout();
}

// The fields are checked in the order address, coil, send start, get start, and the first failure
// refuses that field and stops. The tester is changed only when all four pass. The send values are
// copied as raw text because the tester parses them when sending.
bool CCommTesterDialog::TakeFields() {
    // The validation message takes the focus from a field, which must not start another round.
    if (takingFields_)
        return false;
    // The flag is cleared again on both paths below.
    takingFields_ = true;
    Prompter& prompter = tester_.Comm().GetPrompter();
    const OwnerHandle owner = ToOwnerHandle(this);
    bool ok = false;
    if (const auto address =
            TakeWholeNumber(FromQ(address_->text()), kFirstAddress, kLastAddress, prompter, owner);
        !address) {
        Refuse(address_);
    } else if (const auto coil = TakeWholeNumber(FromQ(coil_->text()), 0, 65535, prompter, owner);
               !coil) {
        Refuse(coil_);
    } else if (const auto sendStart = TakeInteger(FromQ(sendStart_->text()), prompter, owner);
               !sendStart) {
        Refuse(sendStart_);
    } else if (const auto getStart = TakeInteger(FromQ(getStart_->text()), prompter, owner);
               !getStart) {
        Refuse(getStart_);
    } else {
        tester_.address = static_cast<int>(*address);
        tester_.coil = static_cast<int>(*coil);
        tester_.sendStart = *sendStart;
        tester_.getStart = *getStart;
        for (std::size_t i = 0; i < 3; ++i)
            tester_.sendValues[i] = FromQ(sendFields_[i]->text());
        ok = true;
    }
    takingFields_ = false;
    return ok;
}

void CCommTesterDialog::ShowFields() {
    address_->setText(QString::number(tester_.address));
    coil_->setText(QString::number(tester_.coil));
    sendStart_->setText(QString::number(tester_.sendStart));
    getStart_->setText(QString::number(tester_.getStart));
    for (std::size_t i = 0; i < 3; ++i) {
        sendFields_[i]->setText(ToQ(tester_.sendValues[i]));
        ShowResult(getFields_[i], ToQ(tester_.getValues[i]));
    }
    // button() finds a button because SetDataType keeps dataType within 0-4.
    dataTypes_->button(tester_.dataType)->setChecked(true);
}

// A label id of 0 gives an empty label. For example, a scaled integer shows two send fields and
// two get fields.
void CCommTesterDialog::ApplyLayout() {
    const TesterLayout& layout = TesterLayoutOf(tester_.dataType);
    for (int i = 0; i < 3; ++i) {
        const auto n = static_cast<std::size_t>(i);
        sendLabels_[n]->setText(layout.sendLabels[n] != 0 ? ToQ(LoadString(layout.sendLabels[n]))
                                                          : QString());
        getLabels_[n]->setText(layout.getLabels[n] != 0 ? ToQ(LoadString(layout.getLabels[n]))
                                                        : QString());
        sendFields_[n]->setVisible(i < layout.sendFields);
        getFields_[n]->setVisible(i < layout.getFields);
    }
}

// When the fields fail validation, the old type's button is checked again, so the click is undone
// and the type stays the same.
void CCommTesterDialog::OnDataTypeClicked(int type) {
    if (!TakeFields()) {
        dataTypes_->button(tester_.dataType)->setChecked(true);
        return;
    }
    tester_.SetDataType(type);
    ApplyLayout();
    ShowFields();
}

void CCommTesterDialog::OnSend() {
    if (!TakeFields())
        return;
    // Failures have already been reported by the tester. ShowFields then shows a float send value
    // in the form that was sent.
    tester_.Send(ToOwnerHandle(this));
    ShowFields();
}

void CCommTesterDialog::OnGet() {
    if (!TakeFields())
        return;
    // A failure has been reported by the tester itself.
    static_cast<void>(tester_.Get(ToOwnerHandle(this)));
    // Shows the values read, or dashes in the visible fields after a failure.
    ShowFields();
}

void CCommTesterDialog::OnCoil(bool on) {
    if (!TakeFields())
        return;
    static_cast<void>(tester_.WriteCoil(on, ToOwnerHandle(this)));
    // Refreshes the widgets from the tester, as after every other action.
    ShowFields();
}

} // namespace pondix

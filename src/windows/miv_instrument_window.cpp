/*
 * Builds and runs the live window of a MIV weighing terminal. The constructor lays out the fields,
 * indicators, operator keys and command buttons, and wires them to instrument commands and
 * dialogs. A polled block can pass through MivLiveTick twice. The first pass is on the line in
 * ReadsAfterBlock, only to do the slow name and options read when it is due. The second is in
 * ShowBlock, which takes that read from slowAhead_, keeps the tick's memory in memory_ and fills
 * the controls. The set-up sheets and the test-weight check run with the poll suspended; the
 * levels and information dialogs open without suspending it.
 */
#include "windows/miv_instrument_window.h"

#include "calibration/test_weight_check_dialog.h"
#include "instrument/register_formats.h"
#include "instrument/registers.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_pictures.h"
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "setup/miv_setup.h"
#include "setup/miv_setup_sheet.h"
#include "setup/setup_session.h"
#include "windows/miv_disp_info_dialog.h"
#include "windows/miv_levels_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace pondix {

CMivInstrument::CMivInstrument(CSerialComm& comm, QWidget* parent)
    : CLiveInstrumentWindow(comm, kMivBlockCount, parent) {
    // Gross comes first and net second; FeedTrend in ShowBlock passes its values in this same
    // order.
    SetTrendSeries({TrendSeries("Gross weight", ""), TrendSeries("Net weight", "")});
    SetWeightUnitFamily(MivSetUpFamily());
    auto* picture = new QLabel(this);
    picture->setPixmap(PictureBitmap(166));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* fields = new QGridLayout;
    name_ = AddField(fields, 0, tr("Instrument name:"), 1355, 2);
    displayedWeight_ = AddField(fields, 1, tr("Displayed weight:"), 1174);
    grossNet_ = SetControlId(new QLabel(tr("Gross/Net"), this), ctl::kGrossNetLabel);
    motionZero_ = SetControlId(new QLabel(tr("Motion/Zero"), this), ctl::kMotionZero);
    auto* indicators = new QHBoxLayout;
    indicators->addWidget(grossNet_);
    indicators->addWidget(motionZero_);
    // The indicator pair sits in the third column of row 1, beside the displayed weight.
    fields->addLayout(indicators, 1, 2);
    grossWeight_ = AddField(fields, 2, tr("Gross weight:"), 1182);
    netWeight_ = AddField(fields, 3, tr("Net weight:"), 1181);
    state_ = AddField(fields, 4, tr("Instrument state:"), 1172, 2);
    status_ = AddField(fields, 5, tr("Status:"), 1017, 2);
    message_ = AddField(fields, 6, tr("Message:"), 1018, 2);
    // The status text gets room for about 44 average characters, whatever it holds at the moment.
    status_->setMinimumWidth(status_->fontMetrics().averageCharWidth() * 44);
    SetLoggedFields(state_, status_);
    // The indicators keep their room whichever text they show.
    const int indicatorWidth = grossNet_->fontMetrics().horizontalAdvance(tr("Motion/Zero")) + 4;
    grossNet_->setMinimumWidth(indicatorWidth);
    motionZero_->setMinimumWidth(indicatorWidth);

    tare_ = SetControlId(new CBitmapButton(QStringLiteral("TARE"), this), ctl::kTareKey);
    grossNetKey_ =
        SetControlId(new CBitmapButton(QStringLiteral("GRNET"), this), ctl::kGrossNetKey);
    zero_ = SetControlId(new CBitmapButton(QStringLiteral("ZERO"), this), ctl::kZeroKey);
    auto* keys = new QHBoxLayout;
    keys->addStretch();
    keys->addWidget(tare_);
    keys->addWidget(grossNetKey_);
    keys->addWidget(zero_);
    keys->addStretch();

    batching_ = AddButton(tr("Edit &Batching Set-up"), 1188);
    auto* levels = AddButton(tr("&Levels"), 1186);
    auto* info = AddButton(tr("&Instrument Info"), 1187);
    // The check with test weights polls by itself, with the window's poll stopped.
    auto* check = AddButton(QString::fromStdString(LoadString(str::kCheckMenu)), ctl::kCheckButton);
    connect(check, &QPushButton::clicked, this, [this] {
        RunWithPollSuspended(kLivePollMs, [this] {
            RunTestWeightCheck(Comm(), Address(), WindowTypeIndex(), this);
        });
    });
    QVBoxLayout* buttons =
        BuildCommandButtons({1175, 1185, 1176, 1177}, {batching_, levels, info, check});
    // Close is looked up by its id rather than created here; ShowBlock moves focus to it while the
    // instrument cannot be operated.
    close_ = FindControl<QPushButton>(this, 2);
    // Batching is offered only once a poll has found the option enabled.
    batching_->setEnabled(false);

    auto* middle = new QVBoxLayout;
    middle->addLayout(fields);
    middle->addLayout(keys);
    middle->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    connect(tare_, &QAbstractButton::clicked, this, [this] { SendButtonCommand(kTareCommand); });
    connect(zero_, &QAbstractButton::clicked, this, [this] { SendButtonCommand(kZeroCommand); });
    // memory_.grossMode is read at each click, not when connecting, so the command follows the
    // gross/net mode of the latest tick whose weights were valid.
    connect(grossNetKey_, &QAbstractButton::clicked, this,
            [this] { SendButtonCommand(GrossNetCommand(memory_.grossMode)); });
    connect(batching_, &QPushButton::clicked, this, [this] { OpenBatchingSetUp(); });
    connect(levels, &QPushButton::clicked, this, &CMivInstrument::OpenLevels);
    connect(info, &QPushButton::clicked, this, &CMivInstrument::OpenInfo);
    UpdateCaption();
}

// Called from the constructor as well as through the override; for example, address 5 gives the
// untranslated title "MIV 3, address 5".
void CMivInstrument::UpdateCaption() {
    setWindowTitle(tr("MIV 3, address") + QStringLiteral(" %1").arg(Address()));
}

// The memory and address are copied when this is called, so the tick on the line works on a
// snapshot and never touches memory_. That tick is then thrown away, and only its slow read is
// kept.
CLiveInstrumentWindow::ReadAfterBlock CMivInstrument::ReadsAfterBlock() {
    // The tick is worked out on the line from the same block and memory as ShowBlock will, so
    // the slow reads happen there exactly on the ticks that use them.
    return [this, memory = memory_, address = Address()](
               CSerialComm& comm, const LiveBlock& block) -> std::function<void()> {
        std::optional<MivSlowRead> slow;
        (void)MivLiveTick(block, memory, [&] {
            slow = ReadMivSlow(comm, address);
            return *slow;
        });
        // When the block is not operable, or the countdown has not run out, slowRead was never
        // called, so nothing is handed back to the window.
        if (!slow)
            return {};
        // Only the pointer goes along: the window is reached on the user's thread alone.
        return [this, read = *slow] { slowAhead_ = read; };
    };
}

int CMivInstrument::ShowBlock(const LiveBlock& block) {
    // What was read ahead serves this tick only.
    const std::optional<MivSlowRead> ahead = std::exchange(slowAhead_, std::nullopt);
    // The line-side tick started from the same memory, so slowRead is normally called here just
    // when ahead holds a value. Without one, the read is made here on Comm().
    const MivTick tick = MivLiveTick(block, memory_, [&] {
        // A tick shown without the poll's read behind it reads here.
        return ahead ? *ahead : ReadMivSlow(Comm(), Address());
    });
    // Keeping the tick's memory carries the countdown, name, grossMode, batching option and
    // message to the next tick. Without it the countdown would stay at 0 and the name would be
    // read on every operable tick.
    memory_ = tick.memory;
    Show(name_, memory_.name);
    Show(displayedWeight_, tick.displayedWeight);
    Show(grossNet_, tick.grossNetLabel);
    Show(motionZero_, tick.motionZeroLabel);
    Show(grossWeight_, tick.grossWeight);
    Show(netWeight_, tick.netWeight);
    Show(state_, tick.stateText);
    Show(status_, tick.statusText);
    Show(message_, memory_.message);
    // The window shows no serial number; its block holds it for the title of a trend picture.
    NoteSerialNumber(tick.condition == LiveCondition::Operable
                         ? SerialNumberText(block.At(reg::kSerialHigh), block.At(reg::kSerialLow))
                         : std::string());
    FeedTrend({tick.grossWeight, tick.netWeight});
    for (CBitmapButton* key : {tare_, grossNetKey_, zero_})
        key->setEnabled(tick.keysEnabled);
    EnableInstrumentButtons(tick.buttonsEnabled);
    batching_->setEnabled(tick.batchingEnabled);
    // A tick that is not operable has disabled the command buttons, so focus goes to Close.
    if (tick.condition != LiveCondition::Operable)
        close_->setFocus();
    // kLivePollMs while operable; kMivIdlePollMs (1000 ms) otherwise.
    return tick.nextPollMs;
}

// Edit and Show differ only in the states they accept: MivSetUpRefusal lets Show open in local
// set-up and Edit not. If PrepareSetUp returns false, nothing opens and the poll is not touched.
void CMivInstrument::OpenSetUp(bool edit) {
    const MivSetUpAction action = edit ? MivSetUpAction::Edit : MivSetUpAction::Show;
    if (!PrepareSetUp(
            Comm(), Address(), edit,
            [action](std::uint16_t state) { return MivSetUpRefusal(action, state); }, Owner()))
        return;
    // After an edit the window shows the instrument's new state at once.
    RunWithPollSuspended(edit ? 0 : kLivePollMs, [this, edit] {
        CMivSetUpPropSheet sheet(Comm(), Address(), edit, false, this);
        sheet.DoModal();
    });
}

// The sheet always opens for editing with the batching flag set. The accepted states are those of
// MivSetUpAction::EditBatching, which refuses both set-up states, and the poll resumes after
// kLivePollMs.
void CMivInstrument::OpenBatchingSetUp() {
    if (!PrepareSetUp(
            Comm(), Address(), false,
            [](std::uint16_t state) {
                return MivSetUpRefusal(MivSetUpAction::EditBatching, state);
            },
            Owner()))
        return;
    RunWithPollSuspended(kLivePollMs, [this] {
        CMivSetUpPropSheet sheet(Comm(), Address(), true, true, this);
        sheet.DoModal();
    });
}

// The dialog lives on the stack until exec returns. It gets the window's address before exec, and
// the window's own poll is not suspended here.
void CMivInstrument::OpenLevels() {
    CMivLevels levels(Comm(), this);
    levels.SetAddress(Address());
    levels.exec();
}

// Built and run like the levels dialog, with the window's address set before exec.
void CMivInstrument::OpenInfo() {
    CMivDispInfo info(Comm(), this);
    info.SetAddress(Address());
    info.exec();
}

} // namespace pondix

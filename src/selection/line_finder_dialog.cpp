/*
 * Shows the line finder's results as a tree: one top item per setting where something answered,
 * with its result lines beneath. The Use button applies the chosen setting to the port. It first
 * asks for confirmation, then stores the baud and parity choices and reopens the port. Close
 * rejects without changing anything. An empty result list shows a notice, and an unfinished run
 * adds a stopped note.
 */
#include "selection/line_finder_dialog.h"

#include "comm/comm_setup.h"
#include "comm/serial_comm.h"
#include "comm/text_arguments.h"
#include "platform/qt_owner.h"
#include "resources/string_table.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace pondix {
namespace {

constexpr int kTitleId = 62118;
constexpr int kNothingId = 62119;
constexpr int kUseId = 62120;
constexpr int kUseQuestionId = 62121; // the setting
constexpr int kStoppedId = 62123;
constexpr int kResultRole = Qt::UserRole;

QString Text(int id) {
    return QString::fromStdString(LoadString(id));
}

} // namespace

CLineSettingsFoundDialog::CLineSettingsFoundDialog(CSerialComm& comm,
                                                   std::vector<LineSettingResult> results,
                                                   bool complete, QWidget* parent)
    : QDialog(parent), comm_(comm), results_(std::move(results)) {
    setWindowTitle(Text(kTitleId));
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    for (int index = 0; index < static_cast<int>(results_.size()); ++index) {
        const LineSettingResult& result = results_[static_cast<std::size_t>(index)];
        auto* top =
            new QTreeWidgetItem(tree_, {QString::fromStdString(LineSettingText(result.setting))});
        // Both the top item and its children carry the result index, so selecting any line of a
        // setting chooses that setting.
        top->setData(0, kResultRole, index);
        for (const std::string& line : LineSettingResultLines(result)) {
            auto* child = new QTreeWidgetItem(top, {QString::fromStdString(line)});
            child->setData(0, kResultRole, index);
        }
        top->setExpanded(true);
    }
    auto* layout = new QVBoxLayout(this);
    if (results_.empty())
        layout->addWidget(new QLabel(Text(kNothingId), this));
    layout->addWidget(tree_, 1);
    if (!complete)
        layout->addWidget(new QLabel(Text(kStoppedId), this));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Use starts disabled and is enabled through the current-item signal whenever the current item
    // carries an index.
    use_ = buttons->addButton(Text(kUseId), QDialogButtonBox::ActionRole);
    use_->setEnabled(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(use_, &QPushButton::clicked, this, [this] {
        if (OnUse())
            accept();
    });
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this] { use_->setEnabled(ChosenResult() >= 0); });
    // Choosing the first setting here fires that signal, so Use is enabled as the dialog opens
    // when there are results.
    if (!results_.empty())
        tree_->setCurrentItem(tree_->topLevelItem(0));
    resize(560, 360);
}

int CLineSettingsFoundDialog::ChosenResult() const {
    const QTreeWidgetItem* item = tree_->currentItem();
    // With no current item the result is -1, which keeps Use disabled and makes `OnUse` do
    // nothing.
    return item == nullptr ? -1 : item->data(0, kResultRole).toInt();
}

bool CLineSettingsFoundDialog::OnUse() {
    const int index = ChosenResult();
    if (index < 0)
        return false;
    const LineSetting& setting = results_[static_cast<std::size_t>(index)].setting;
    const std::string question =
        FillArguments(LoadString(kUseQuestionId), {LineSettingText(setting)});
    // Any answer other than Yes leaves the setup unchanged and keeps the dialog open.
    if (comm_.GetPrompter().Ask({ToOwnerHandle(this), question, PromptIcon::Question,
                                 PromptButtons::YesNo, PromptCaption::AppTitle}) !=
        PromptAnswer::Yes)
        return false;
    CCommSetup& setup = comm_.Setup();
    const auto* rate = std::find(std::begin(kBaudRates), std::end(kBaudRates), setting.baudRate);
    // The baud choice is the rate's position in kBaudRates. The parity choice uses the order none,
    // even, odd.
    setup.SetBaudChoice(static_cast<int>(rate - std::begin(kBaudRates)));
    setup.SetParityChoice(setting.parity == 'E' ? 1 : setting.parity == 'O' ? 2 : 0);
    // The choices are stored before reopening the port. The dialog then closes with accept whether
    // or not the port opened.
    setup.Store();
    (void)comm_.OpenPort(ToOwnerHandle(this)); // a failure has been shown
    return true;
}

} // namespace pondix

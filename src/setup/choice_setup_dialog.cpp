/*
 * Combo-box dialog that writes the chosen list position to a register as a float. Init fills the
 * list from a range of string ids and preselects the current index when it is in range. OK stays
 * disabled while nothing is selected. accept() asks the optional warning first, then writes
 * through EntryTarget, either to the instrument or, after WriteIntoFile, into the set-up file's
 * model.
 */
#include "setup/choice_setup_dialog.h"

#include "comm/serial_comm.h"
#include "instrument/instrument_ops.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/control_ids.h"
#include "resources/string_table.h"
#include "setup/entry_target.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace pondix {

CChoiceSetUp::CChoiceSetUp(CSerialComm& comm, QWidget* parent) : QDialog(parent), comm_(comm) {
    setWindowTitle(QStringLiteral("Choice set-up"));
    list_ = SetControlId(new QComboBox(this), ctl::kChoiceList);
    list_->setInsertPolicy(QComboBox::NoInsert);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = SetControlId(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole),
                       ctl::kOk);
    SetControlId(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole),
                 ctl::kCancel);
    ok_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CChoiceSetUp::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CChoiceSetUp::reject);
    connect(list_, &QComboBox::currentIndexChanged, this, [this] { UpdateOkButton(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    UpdateOkButton();
}

void CChoiceSetUp::Init(int address, int reg, const std::string& caption, int firstChoiceId,
                        int lastChoiceId, int currentIndex, const std::string& warning) {
    address_ = address;
    register_ = reg;
    warning_ = warning;
    setWindowTitle(QString::fromStdString(caption));
    list_->clear();
    // With firstChoiceId 5 and lastChoiceId 7, the list holds three texts at positions 0 to 2. A
    // last id below the first leaves the list empty, so OK stays disabled.
    for (int id = firstChoiceId; id <= lastChoiceId; ++id)
        list_->addItem(QString::fromStdString(LoadString(id)));
    list_->setCurrentIndex(currentIndex >= 0 && currentIndex < list_->count() ? currentIndex : -1);
    UpdateOkButton();
}

// Without a selection there is no choice to write: the instrument would be sent -1.0, which is
// no position of the list.
void CChoiceSetUp::UpdateOkButton() {
    ok_->setEnabled(list_->currentIndex() >= 0);
}

void CChoiceSetUp::accept() {
    selectedIndex_ = list_->currentIndex();
    if (selectedIndex_ < 0)
        return;
    const OwnerHandle owner = ToOwnerHandle(this);
    if (!warning_.empty()) {
        const PromptAnswer answer = comm_.GetPrompter().Ask(
            {owner, warning_, PromptIcon::Warning, PromptButtons::YesNo, PromptCaption::AppTitle});
        if (answer != PromptAnswer::Yes) {
            // Answering anything but Yes closes the dialog as accepted without writing.
            // SelectedIndex still reports the position picked, although nothing was written.
            QDialog::accept();
            return;
        }
    }
    bool written = false;
    {
        const auto wait = comm_.GetPrompter().WaitCursor();
        // The float is the list position itself, so position 2 is written as 2.0, with timeout 0.
        written = EntryTarget{comm_, address_, fileModel_}.WriteFloat(
            register_, static_cast<float>(selectedIndex_), 0, owner);
    }
    // A failed write leaves the dialog open with the selection kept for another try.
    if (written)
        QDialog::accept();
}

} // namespace pondix

#pragma once
// Picks one text out of a range of string-table texts and writes its position to one instrument
// register as a float.
#include <QDialog>

#include <string>

class QComboBox;
class QPushButton;

namespace pondix {

class CSerialComm;
class CSetUpModel;

class CChoiceSetUp : public QDialog {
    Q_OBJECT
public:
    explicit CChoiceSetUp(CSerialComm& comm, QWidget* parent = nullptr);

    // The list shows the texts firstChoiceId to lastChoiceId; list position n is text first + n.
    // A current index outside the list leaves nothing selected. A non-empty warning is asked
    // before writing.
    void Init(int address, int reg, const std::string& caption, int firstChoiceId, int lastChoiceId,
              int currentIndex, const std::string& warning);

    int SelectedIndex() const { return selectedIndex_; }
    // The entry goes into this model of a set-up file, at the slot of the register, instead of
    // to the instrument.
    void WriteIntoFile(CSetUpModel& model) { fileModel_ = &model; }

    // OK: asks the warning, then writes the selected position; stays open when the instrument
    // refuses it.
    void accept() override;

private:
    void UpdateOkButton();

    CSerialComm& comm_;
    CSetUpModel* fileModel_ = nullptr;
    QComboBox* list_ = nullptr;
    QPushButton* ok_ = nullptr;
    int selectedIndex_ = -1;
    std::string warning_;
    int address_ = 0;
    int register_ = 0;
};

} // namespace pondix

#pragma once
// Takes a text and writes it into consecutive instrument registers, two characters a register.
#include <QDialog>

#include <string>

class QLineEdit;

namespace pondix {

class CSerialComm;
class CSetUpModel;

class CStringDataToInstr : public QDialog {
    Q_OBJECT
public:
    explicit CStringDataToInstr(CSerialComm& comm, QWidget* parent = nullptr);

    // The entry takes at most 2 x registerCount characters. The texts are UTF-8.
    void Init(int address, int reg, const std::string& caption, const std::string& initialText,
              int registerCount);

    std::string Text() const;
    // The entry goes into this model of a set-up file, at the slot of the register, instead of
    // to the instrument.
    void WriteIntoFile(CSetUpModel& model) { fileModel_ = &model; }

    // OK: writes the text blank-padded to the whole register block and closes, also when the
    // write failed (the failure has been shown). A text with a character that the instruments'
    // code page cannot hold is refused with a message, and the dialog stays open.
    void accept() override;

private:
    CSerialComm& comm_;
    CSetUpModel* fileModel_ = nullptr;
    QLineEdit* entry_ = nullptr;
    int registerCount_ = 0;
    int address_ = 0;
    int register_ = 0;
};

} // namespace pondix

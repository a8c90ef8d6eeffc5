#pragma once
// Takes a number and writes it as one float to an instrument register.
#include <QDialog>

#include <string>

class QLineEdit;

namespace pondix {

class CSerialComm;
class CSetUpModel;

class CFloatValueToInstr : public QDialog {
    Q_OBJECT
public:
    explicit CFloatValueToInstr(CSerialComm& comm, QWidget* parent = nullptr);

    // timeoutMs is handed to the write: 0 for the standard receive timeout; 1000 or more makes
    // the write a single attempt with that long timeout.
    void Init(int address, int reg, const std::string& caption, const std::string& initialText,
              int timeoutMs);

    float Value() const { return value_; }
    // The entry goes into this model of a set-up file, at the slot of the register, instead of
    // to the instrument.
    void WriteIntoFile(CSetUpModel& model) { fileModel_ = &model; }

    // OK: checks the number and writes it; stays open, focus in the entry, on a bad number or a
    // refused or failed write.
    void accept() override;

private:
    void FocusEntry();

    CSerialComm& comm_;
    CSetUpModel* fileModel_ = nullptr;
    QLineEdit* entry_ = nullptr;
    float value_ = 0.0F;
    int timeoutMs_ = 0;
    int address_ = 0;
    int register_ = 0;
};

} // namespace pondix

#pragma once
// The analogue output adjustment: a whole number for the low or high adjust parameter, tried on
// the output with "Apply now" as often as needed. The dialog forces the analogue output while it
// is open and sets the force register back to 0.0 on every way out.
#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

namespace pondix {

class CSerialComm;

class CAnalogOutpAdjust : public QDialog {
    Q_OBJECT
public:
    explicit CAnalogOutpAdjust(CSerialComm& comm, QWidget* parent = nullptr);

    void Init(int address, int reg, int forceReg, const std::string& caption, int initialValue);
    // Writes the initial value and runs the dialog: Accepted when at least one value was written,
    // Rejected otherwise and at once when the initial write fails.
    int DoModal();

    int Value() const { return value_; }

    void accept() override;
    void reject() override;
    // Showing the dialog gives the entry the focus as a Tab would, which selects the whole value;
    // the caret goes to the end of the value instead.
    void setVisible(bool visible) override;

private:
    bool TakeValue();
    bool WriteValue();
    void OnApplyNow();
    void ResetForce();
    void FocusEntry();
    void Finish();

    CSerialComm& comm_;
    QLineEdit* entry_ = nullptr;
    QPushButton* apply_ = nullptr;
    int value_ = 0;
    int address_ = 0;
    int register_ = 0;
    int forceRegister_ = 0;
    bool changed_ = false;
    bool applied_ = false;
};

} // namespace pondix

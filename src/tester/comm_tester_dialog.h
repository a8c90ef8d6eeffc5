#pragma once
// The communication tester: register values sent to and read from any slave address in five
// number formats, and coils set or cleared.
#include "tester/comm_tester.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QLabel;
class QLineEdit;

namespace pondix {

class CSerialComm;

class CCommTesterDialog : public QDialog {
    Q_OBJECT
public:
    explicit CCommTesterDialog(CSerialComm& comm, QWidget* parent = nullptr);

    const CCommTester& Tester() const { return tester_; }

private:
    // Reads the controls into the tester; false (after the validation message, with the focus on
    // the refused field) when a number field does not hold a number it can take.
    bool TakeFields();
    // Puts the tester's values into the controls.
    void ShowFields();
    // Labels and visible value fields of the data type.
    void ApplyLayout();

    void OnDataTypeClicked(int type);
    void OnSend();
    void OnGet();
    void OnCoil(bool on);

    CCommTester tester_;
    QLineEdit* address_ = nullptr;
    QLineEdit* coil_ = nullptr;
    QLineEdit* sendStart_ = nullptr;
    QLineEdit* getStart_ = nullptr;
    std::array<QLineEdit*, 3> sendFields_{};
    std::array<QLineEdit*, 3> getFields_{};
    std::array<QLabel*, 3> sendLabels_{};
    std::array<QLabel*, 3> getLabels_{};
    QButtonGroup* dataTypes_ = nullptr;
    bool takingFields_ = false;
};

} // namespace pondix

#pragma once
// The line parameters dialog (129 "Communication set-up"): baud rate, parity, port and the
// additional receive timeout of the serial line, and whether its adapter echoes what it sends.
#include "comm/comm_setup.h"

#include <QDialog>

#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace pondix {

class CSerialComm;
class Prompter;

class CCommSetupDialog : public QDialog {
    Q_OBJECT
public:
    CCommSetupDialog(CCommSetup& setup, Prompter& prompter, QWidget* parent = nullptr);

    // The port the list's current line or typed text stands for ("" for none).
    std::string ChosenPort() const;

public slots:
    void accept() override;

private:
    void FillFromRecord();

    CCommSetup& setup_;
    Prompter& prompter_;
    std::vector<PortEntry> ports_;
    QButtonGroup* baud_ = nullptr;
    QButtonGroup* parity_ = nullptr;
    QComboBox* port_ = nullptr;
    QLineEdit* timeout_ = nullptr;
    QCheckBox* echo_ = nullptr;
};

// Runs the dialog over the master's parameters. OK stores them and reopens the port (a failure to
// open has been shown with the main window as owner) and gives 1; Cancel gives 0 and leaves the
// port alone.
int ChangeCommParameters(CSerialComm& comm, QWidget* parent);

} // namespace pondix

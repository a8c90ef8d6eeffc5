#pragma once
// The frame that the backup and restore dialogs share: the set-up file of one instrument (path
// and "&Select file"), its optional information, and a start and a Cancel button. The dialog
// that derives says what selecting a file and starting do.
#include "files/setup_file.h"

#include <QDialog>

#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pondix {

class CSerialComm;

class CSetUpFileInstrDialog : public QDialog {
    Q_OBJECT
public:
    ~CSetUpFileInstrDialog() override;

    // Called by the instrument window before the dialog runs.
    void SetInstrument(int address, int typeIndex);

protected:
    struct Frame {
        QString fileBoxTitle;
        int pathId;
        QString startText;
        int startId;
        bool userTextReadOnly;
        std::string (*caption)(int typeIndex, int address);
    };
    CSetUpFileInstrDialog(CSerialComm& comm, const Frame& frame, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    // Asks for a set-up file of the instrument's type, starting at the dialog's file; false when
    // the user cancelled.
    bool ChooseSetUpFile(bool save, std::string& chosen);

    virtual void OnSelectFile() = 0;
    virtual void OnStart() = 0;

    CSerialComm& comm_;
    CSetUpFile file_;
    int address_ = 0;
    int typeIndex_ = 0;

    QLineEdit* pathEdit_ = nullptr;
    QPushButton* selectButton_ = nullptr;
    QPlainTextEdit* userEdit_ = nullptr;
    QPushButton* startButton_ = nullptr;

private:
    std::string (*caption_)(int typeIndex, int address);
};

} // namespace pondix

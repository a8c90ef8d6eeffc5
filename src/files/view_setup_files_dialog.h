#pragma once
// CViewSetUpFiles (dialog 130): shows the contents of any set-up file without an instrument, the
// identification, the optional information and every set-up parameter, and prints them. With the
// program's line at hand, "Edit..." opens the file in its family's set-up sheet.
#include "files/setup_file.h"
#include "files/setup_file_listing.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pondix {

class CSerialComm;
class Prompter;

// The text of a set-up file for a text box: each line decoded as UTF-8 or Windows-1252, every
// line end made a single line feed.
QString FileTextForDisplay(const std::string& bytes);

class CViewSetUpFiles : public QDialog {
    Q_OBJECT
public:
    // comm: the line whose prompter the set-up sheet uses; nullptr offers no "Edit...".
    CViewSetUpFiles(QWidget* parent, Prompter& prompter, CSerialComm* comm = nullptr);
    ~CViewSetUpFiles() override;

    // "&Print" writes this PDF file instead of asking for a printer; empty: the print dialog.
    void SetPdfOutput(const QString& path) { pdfOutput_ = path; }

    // The listing's tab stops, in dialog units of its font.
    static constexpr int kFirstTabStopDlu = 110;
    static constexpr int kSecondTabStopDlu = 165;

private slots:
    void OnSelectFile();
    void OnPrint();
    void OnEdit();

private:
    void ShowData();
    void ReadListing(const std::string& path);
    int DialogUnitsToPixels(int units) const;

    Prompter& prompter_;
    CSerialComm* comm_;
    CSetUpFile file_;
    SetUpFileListing listing_;
    QString path_;
    QString pdfOutput_;

    QPlainTextEdit* listingEdit_ = nullptr; // 1060
    QLineEdit* pathEdit_ = nullptr;         // 1002
    QPlainTextEdit* userEdit_ = nullptr;    // 1058
    QPushButton* selectButton_ = nullptr;   // 1017
    QPushButton* printButton_ = nullptr;    // 1003
    QPushButton* editButton_ = nullptr;     // ctl::kEditSetUpFile
    QPushButton* closeButton_ = nullptr;    // 2
};

} // namespace pondix

/*
 * Shows a set-up file's listing in a read-only view, with its optional information below it. The
 * user can pick another file, print the listing and, when a serial connection is given, edit the
 * file in a sheet. Choosing or editing a file both go through ReadListing. It reads into listing_,
 * keeps path_ only after a successful read, updates the buttons and has ShowData refill the
 * controls. Each print click builds its own CTextPrinter, prints the decoded listing once per copy
 * the document must hold, then ends the document.
 */
#include "files/view_setup_files_dialog.h"

#include "files/file_text_decoding.h"
#include "files/setup_file_edit_sheet.h"
#include "files/text_printer_view.h"
#include "platform/prompter.h"
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

namespace pondix {
namespace {

// With 14 characters and 6 lines per inch, a cell is 1/14 by 1/6 inch; the margin is 16 cells,
// about 1.14 inches, and tab stops fall every 8 cells.
constexpr int kCharsPerInch = 14;
constexpr int kLinesPerInch = 6;
constexpr int kPrintLeftMargin = 16;
constexpr int kPrintTabWidth = 8;

} // namespace

QString FileTextForDisplay(const std::string& bytes) {
    return QString::fromStdU32String(WithLineFeeds(DecodeFileText(bytes)));
}

CViewSetUpFiles::CViewSetUpFiles(QWidget* parent, Prompter& prompter, CSerialComm* comm)
    : QDialog(parent), prompter_(prompter), comm_(comm), file_(prompter) {
    setWindowTitle(tr("Set-up files"));

    listingEdit_ = SetControlId(new QPlainTextEdit(this), ctl::kListing);
    listingEdit_->setReadOnly(true);
    // Without wrapping, each label, value and unit stays on one row, so the tab stops line up.
    listingEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* fileBox = new QGroupBox(tr("Selected file"), this);
    pathEdit_ = SetControlId(new QLineEdit(fileBox), ctl::kFilePath);
    pathEdit_->setReadOnly(true);
    selectButton_ = SetControlId(new QPushButton(tr("&Select file"), fileBox), ctl::kSelectFile);
    auto* fileLayout = new QHBoxLayout(fileBox);
    fileLayout->addWidget(pathEdit_, 1);
    fileLayout->addWidget(selectButton_);

    auto* userBox = new QGroupBox(tr("Optional information"), this);
    userEdit_ = SetControlId(new QPlainTextEdit(userBox), ctl::kUserText);
    userEdit_->setReadOnly(true);
    auto* userLayout = new QVBoxLayout(userBox);
    userLayout->addWidget(userEdit_);

    printButton_ = SetControlId(new QPushButton(tr("&Print"), this), ctl::kPrintButton);
    closeButton_ = SetControlId(new QPushButton(tr("&Close"), this), ctl::kClose);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(printButton_);
    // The edit button exists only with a serial connection, and stays disabled until a file has
    // been read successfully.
    if (comm_ != nullptr) {
        editButton_ = SetControlId(
            new QPushButton(QString::fromStdString(LoadString(str::kEditSetUpFileButton)), this),
            ctl::kEditSetUpFile);
        editButton_->setEnabled(false);
        buttons->addWidget(editButton_);
        connect(editButton_, &QPushButton::clicked, this, &CViewSetUpFiles::OnEdit);
    }
    buttons->addWidget(closeButton_);
    buttons->addStretch();

    auto* lower = new QHBoxLayout;
    lower->addWidget(userBox, 1);
    lower->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listingEdit_, 3);
    layout->addWidget(fileBox);
    layout->addLayout(lower, 1);

    // The two tab stops are given in dialog units and converted with the listing's own font.
    QTextOption option = listingEdit_->document()->defaultTextOption();
    option.setTabs(
        {QTextOption::Tab(DialogUnitsToPixels(kFirstTabStopDlu), QTextOption::LeftTab),
         QTextOption::Tab(DialogUnitsToPixels(kSecondTabStopDlu), QTextOption::LeftTab)});
    listingEdit_->document()->setDefaultTextOption(option);
    printButton_->setEnabled(false);
    resize(640, 560);

    connect(selectButton_, &QPushButton::clicked, this, &CViewSetUpFiles::OnSelectFile);
    connect(printButton_, &QPushButton::clicked, this, &CViewSetUpFiles::OnPrint);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

CViewSetUpFiles::~CViewSetUpFiles() = default;

// A horizontal dialog unit is a quarter of the average width of the letters of the dialog's font.
int CViewSetUpFiles::DialogUnitsToPixels(int units) const {
    // Example: an average letter width of 7 pixels turns 100 units into 100 × 7 / 4 + 0.5 = 175.5,
    // truncated to 175.
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const double average = QFontMetricsF(listingEdit_->font()).horizontalAdvance(letters) /
                           static_cast<double>(letters.size());
    return static_cast<int>(units * average / 4.0 + 0.5);
}

void CViewSetUpFiles::OnSelectFile() {
    FileChoice choice;
    choice.save = false;
    choice.filter = LoadString(kAllSetUpFilesFilterId);
    // The chooser starts at the last file read successfully; after a failed read the path is
    // empty.
    choice.initialPath = path_.toStdString();
    std::string chosen;
    if (!prompter_.ChooseFile(ToOwnerHandle(this), choice, chosen))
        return;

    ReadListing(chosen);
}

void CViewSetUpFiles::ReadListing(const std::string& path) {
    const auto wait = prompter_.WaitCursor();
    file_.SetFileName(path);
    // Failures were already shown by the reader, and the listing is empty; clearing path_ blanks
    // the view and disables editing.
    if (ReadSetUpFileListing(file_, ToOwnerHandle(this), listing_) == SetUpFileResult::Ok)
        path_ = QString::fromStdString(path);
    else
        path_.clear();
    // Printing follows file selection, while editing needs a successful read.
    printButton_->setEnabled(file_.IsFileSelected());
    if (editButton_ != nullptr)
        editButton_->setEnabled(!path_.isEmpty());
    ShowData();
}

// The listing shows the file as the sheet left it.
void CViewSetUpFiles::OnEdit() {
    if (comm_ == nullptr || path_.isEmpty())
        return;
    const std::string path = path_.toStdString();
    // The file is read again only when the sheet reports true.
    if (EditSetUpFileInSheet(*comm_, path, this))
        ReadListing(path);
}

void CViewSetUpFiles::ShowData() {
    pathEdit_->setText(path_);
    // The end of a long path is the part worth seeing.
    pathEdit_->end(false);
    userEdit_->setPlainText(FileTextForDisplay(listing_.userText));
    // With no path the listing box is cleared, while the user box shows whatever the listing
    // holds.
    listingEdit_->setPlainText(path_.isEmpty() ? QString()
                                               : FileTextForDisplay(ListingText(listing_)));
}

void CViewSetUpFiles::OnPrint() {
    if (!file_.IsFileSelected())
        return;
    // The printer is local, so its destructor ends any started document on every return path; its
    // title is the file name.
    CTextPrinter printer(QString::fromStdString(listing_.fileName), kCharsPerInch, kLinesPerInch,
                         kPrintLeftMargin, kPrintTabWidth, prompter_, this);
    // A set pdfOutput_ writes that PDF file directly, with no dialog.
    if (!pdfOutput_.isEmpty()) {
        printer.PrintToPdf(pdfOutput_);
    } else {
        printer.ProposePdfFile(path_ + QStringLiteral(".pdf"));
        // A cancelled dialog returns 0 and prints nothing.
        if (!printer.SetupPrinter(this))
            return;
        // Redraws the dialog where the print dialog covered it, before the wait cursor and
        // printing begin.
        repaint();
    }
    const auto wait = prompter_.WaitCursor();
    // The printer takes a lone carriage return back to the start of the row; in the file it ends
    // a line, as on the screen.
    const std::u32string text = WithLineFeeds(PrintedListing(listing_));
    // More than one copy only when the printer cannot make copies itself, as with a PDF file.
    const int copies = printer.CopiesToPrint();
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0)
            printer.NewCopy();
        // False means the printer was refused and the reason already shown, so no further copy is
        // tried.
        if (!printer.PrintText(text))
            break;
    }
    // Ending the document hands it to the printer or writes the PDF file.
    printer.EndDocument();
}

} // namespace pondix

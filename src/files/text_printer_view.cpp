#include "files/text_printer_view.h"

#include "platform/prompter.h"
#include "platform/qt_owner.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPrintDialog>
#include <QWidget>

#include <algorithm>

namespace pondix {
namespace {

// The printer's own texts: the string table has no texts for a printer that cannot print.
constexpr const char* kNoResolutionText =
    "Printing is not possible: the printer reports no resolution.";
constexpr const char* kAreaTooSmallText =
    "Printing is not possible: the printable area of the page is too small for the page header.";
constexpr const char* kCannotStartText =
    "Printing is not possible: the printer could not be started.";

} // namespace

CTextPrinter::CTextPrinter(const QString& title, int charsPerInch, int linesPerInch, int leftMargin,
                           int tabWidth, Prompter& prompter, QWidget* owner)
    : printer_(QPrinter::HighResolution), title_(title), charsPerInch_(charsPerInch),
      linesPerInch_(linesPerInch), leftMargin_(leftMargin), tabWidth_(tabWidth),
      prompter_(prompter), owner_(owner) {}

CTextPrinter::~CTextPrinter() {
    EndDocument();
}

int CTextPrinter::SetupPrinter(QWidget* owner) {
    // The printer cannot change while a document is open on it.
    EndDocument();
    refused_ = false;
    if (owner)
        owner_ = owner;
    // The dialog proposes a PDF file named after the document; without a proposal of ours it
    // would be a name in the home folder.
    printer_.setDocName(title_);
    QPrintDialog dialog(&printer_, owner ? owner : QApplication::activeWindow());
    if (!pdfProposal_.isEmpty() && printer_.outputFileName().isEmpty()) {
        if (auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
            fileName->setText(pdfProposal_);
    }
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

void CTextPrinter::PrintToPdf(const QString& path) {
    EndDocument();
    refused_ = false;
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(path);
}

int CTextPrinter::CopiesToPrint() const {
    return printer_.supportsMultipleCopies() ? 1 : std::max(1, printer_.copyCount());
}

void CTextPrinter::NewCopy() {
    if (grid_)
        grid_->NewCopy();
}

bool CTextPrinter::StartDocument() {
    if (refused_)
        return false;
    const PageMetrics page{printer_.width(), printer_.height(), printer_.logicalDpiX(),
                           printer_.logicalDpiY()};
    TextGridGeometry geometry;
    const TextGridError error =
        ComputeTextGrid(page, charsPerInch_, linesPerInch_, leftMargin_, geometry);
    // A printer without resolution or with a page smaller than the header would make the grid
    // divide by zero or turn pages forever; it is refused instead.
    if (error != TextGridError::None) {
        refused_ = true;
        prompter_.ShowError(ToOwnerHandle(owner_), error == TextGridError::NoResolution
                                                       ? kNoResolutionText
                                                       : kAreaTooSmallText);
        return false;
    }
    printer_.setDocName(title_);
    if (!painter_.begin(&printer_)) {
        refused_ = true;
        prompter_.ShowError(ToOwnerHandle(owner_), kCannotStartText);
        return false;
    }

    // One character per cell: the font is as high as a cell and scaled to its width.
    cellWidth_ = static_cast<double>(page.dpiX) / charsPerInch_;
    cellHeight_ = static_cast<double>(page.dpiY) / linesPerInch_;
    font_ = QFont(QStringLiteral("Courier New"));
    font_.setStyleHint(QFont::TypeWriter);
    font_.setFixedPitch(true);
    font_.setPixelSize(std::max(1, static_cast<int>(cellHeight_)));
    const double height = QFontMetricsF(font_, &printer_).height();
    if (height > 0)
        font_.setPixelSize(std::max(1, static_cast<int>(cellHeight_ * cellHeight_ / height)));
    const QFontMetricsF metrics(font_, &printer_);
    const double advance = metrics.horizontalAdvance(QLatin1Char('M'));
    fontScaleX_ = advance > 0 ? cellWidth_ / advance : 1.0;
    baseline_ = metrics.ascent();
    painter_.setFont(font_);
    painter_.setPen(Qt::black);
    painter_.setBackgroundMode(Qt::TransparentMode);

    TextGridSink& sink = *this;
    grid_ =
        std::make_unique<TextGrid>(sink, title_.toStdU32String(), geometry, leftMargin_, tabWidth_);
    return true;
}

bool CTextPrinter::PrintText(std::u32string_view text) {
    if (!grid_ && !StartDocument())
        return false;
    grid_->Print(text);
    return true;
}

bool CTextPrinter::PrintLine(std::u32string_view text, bool addLineEnd) {
    if (grid_ && grid_->Column() != grid_->LeftMargin())
        grid_->NewLine();
    if (!PrintText(text))
        return false;
    return !addLineEnd || PrintText(U"\n");
}

void CTextPrinter::EndDocument() {
    if (!grid_)
        return;
    grid_->Finish();
    grid_.reset();
    painter_.end();
}

void CTextPrinter::BeginPage(int pageIndex) {
    // The first page comes with the document.
    if (pageIndex > 0)
        printer_.newPage();
}

void CTextPrinter::EndPage() {}

void CTextPrinter::DrawCell(int column, int row, char32_t character) {
    if (character == U' ')
        return;
    painter_.save();
    painter_.translate(column * cellWidth_, row * cellHeight_);
    painter_.scale(fontScaleX_, 1.0);
    painter_.drawText(QPointF(0, baseline_), QString::fromUcs4(&character, 1));
    painter_.restore();
}

} // namespace pondix

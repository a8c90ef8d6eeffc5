#pragma once
// CTextPrinter: a line printer for listings. It places fixed-pitch characters on a grid of
// character cells (characters per inch by lines per inch) of the default or a chosen printer, or
// of a PDF file, with the document title and the page number at the top of every page.
#include "files/text_grid.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QString>

#include <memory>
#include <string>

class QWidget;

namespace pondix {

class Prompter;

class CTextPrinter : private TextGridSink {
public:
    // Takes the default printer; no dialog is shown.
    CTextPrinter(const QString& title, int charsPerInch, int linesPerInch, int leftMargin,
                 int tabWidth, Prompter& prompter, QWidget* owner = nullptr);
    // Ends a started document, which sends it to the printer.
    ~CTextPrinter() override;
    CTextPrinter(const CTextPrinter&) = delete;
    CTextPrinter& operator=(const CTextPrinter&) = delete;

    // The print dialog (owner, or the active window). 0 when the user cancels, else 1. A document
    // already started is ended first; the next text starts one on the chosen printer.
    int SetupPrinter(QWidget* owner);
    // Prints into a PDF file instead of a printer, without a dialog.
    void PrintToPdf(const QString& path);
    // The file the print dialog proposes when the user prints to a PDF file.
    void ProposePdfFile(const QString& path) { pdfProposal_ = path; }
    // The copies the document itself has to hold: those asked for in the print dialog when the
    // printer cannot make them itself (a PDF file), else 1.
    int CopiesToPrint() const;
    // The next copy starts on a new page, numbered from 1 again.
    void NewCopy();
    // The printer, for its page layout and resolution before the document starts.
    QPrinter& Printer() { return printer_; }

    // Starts the document when none is started. False when nothing can be printed (the reason
    // has been shown once).
    bool PrintText(std::u32string_view text);
    // Starts a new line first unless the current one is empty.
    bool PrintLine(std::u32string_view text, bool addLineEnd);
    void EndDocument();

    bool DocumentStarted() const { return grid_ != nullptr; }
    // The grid of the started document, or null.
    const TextGrid* Grid() const { return grid_.get(); }

private:
    bool StartDocument();
    void BeginPage(int pageIndex) override;
    void EndPage() override;
    void DrawCell(int column, int row, char32_t character) override;

    QPrinter printer_;
    QPainter painter_;
    std::unique_ptr<TextGrid> grid_;
    QString title_;
    int charsPerInch_;
    int linesPerInch_;
    int leftMargin_;
    int tabWidth_;
    Prompter& prompter_;
    QWidget* owner_;
    QString pdfProposal_;
    bool refused_ = false;

    QFont font_;
    double cellWidth_ = 0;
    double cellHeight_ = 0;
    double fontScaleX_ = 1;
    double baseline_ = 0;
};

} // namespace pondix

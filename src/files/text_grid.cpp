/*
 * Computes a page's character grid from its printable area and resolution, then lays text out cell
 * by cell through a TextGridSink. TextGrid keeps a cursor (row and column), the page index, the
 * first page of the current copy and a pending-break flag. Drawing a cell, a tab or a line feed
 * first takes any pending break, so a full page is turned only when more output follows. StartPage
 * begins each page, draws its header and puts the cursor below it. Finish ends the last page once;
 * after it, Print does nothing.
 */
#include "files/text_grid.h"

#include <algorithm>
#include <string>

namespace pondix {

TextGridError ComputeTextGrid(const PageMetrics& page, int charsPerInch, int linesPerInch,
                              int leftMargin, TextGridGeometry& geometry) {
    geometry = {};
    if (page.dpiX <= 0 || page.dpiY <= 0 || charsPerInch <= 0 || linesPerInch <= 0)
        return TextGridError::NoResolution;
    if (page.printableWidth <= 0 || page.printableHeight <= 0)
        return TextGridError::AreaTooSmall;
    // Integer division keeps whole inches only: a printable width of 4800 pixels at 600 dpi gives
    // 8 inches × 14 = 112 characters, and 6540 pixels high gives 10 inches × 6 = 60 lines.
    geometry.charsPerLine = (page.printableWidth / page.dpiX) * charsPerInch;
    geometry.linesPerPage = (page.printableHeight / page.dpiY) * linesPerInch;
    // The header fills rows 0 to 4, so a page needs at least a sixth row; a negative margin counts
    // as 0.
    if (geometry.linesPerPage <= kPageHeaderRows ||
        geometry.charsPerLine <= std::max(leftMargin, 0))
        return TextGridError::AreaTooSmall;
    return TextGridError::None;
}

TextGrid::TextGrid(TextGridSink& sink, std::u32string title, TextGridGeometry geometry,
                   int leftMargin, int tabWidth)
    : sink_(sink), title_(std::move(title)), geometry_(geometry),
      leftMargin_(std::clamp(leftMargin, 0, std::max(geometry.charsPerLine - 1, 0))),
      tabWidth_(std::max(tabWidth, 1)) {
    StartPage();
}

void TextGrid::StartPage() {
    sink_.BeginPage(pageIndex_);
    row_ = 0;
    column_ = leftMargin_;
    PageHeader();
}

// The title centred and the page number right-aligned on the third row. The header never wraps:
// a title too long for its place is cut before the page number.
void TextGrid::PageHeader() {
    // Pages are numbered within the current copy: page index 7 in a copy that started at 5 prints
    // "3".
    const std::string digits = std::to_string(pageIndex_ - copyFirstPage_ + 1);
    const int cpl = geometry_.charsPerLine;
    // One blank stays before the digits: 112 columns and "3" put the number at column 110.
    const int numberColumn = std::max(cpl - static_cast<int>(digits.size()) - 1, 0);
    // A 20-character title on 112 columns starts at column 46; a title wider than the line starts
    // at 0.
    int column = std::max(cpl / 2 - static_cast<int>(title_.size()) / 2, 0);
    for (const char32_t c : title_) {
        if (column >= numberColumn)
            break;
        sink_.DrawCell(column++, kPageHeaderTextRow, c);
    }
    column = numberColumn;
    for (const char d : digits) {
        if (column >= cpl)
            break;
        sink_.DrawCell(column++, kPageHeaderTextRow, static_cast<char32_t>(d));
    }
    row_ = kPageHeaderRows;
    column_ = leftMargin_;
}

void TextGrid::Print(std::u32string_view text) {
    if (finished_)
        return;
    for (const char32_t c : text) {
        switch (c) {
        case U'\t':
            BreakPendingPage();
            // Stops count from column 0, not from the margin: column 19 with width 8 goes to 24,
            // and the margin column 16 also goes to 24.
            AdvanceColumn(column_ + tabWidth_ - column_ % tabWidth_);
            break;
        case U'\f':
            // A form feed right after a full page takes the pending break instead of adding a
            // second, empty page.
            if (pageBreakPending_)
                BreakPendingPage();
            else
                NewPage();
            break;
        case U'\r':
            // The row stays the same, so the characters that follow overwrite the current line.
            column_ = leftMargin_;
            break;
        case U'\n':
            NewLine();
            break;
        default:
            BreakPendingPage();
            sink_.DrawCell(column_, row_, c);
            AdvanceColumn(column_ + 1);
            break;
        }
    }
}

void TextGrid::AdvanceColumn(int newColumn) {
    column_ = newColumn;
    // Reaching charsPerLine wraps, whether from a character or a tab.
    if (column_ >= geometry_.charsPerLine)
        NewLine();
}

void TextGrid::NewLine() {
    BreakPendingPage();
    column_ = leftMargin_;
    ++row_;
    // Only marks the break; the page is turned by whatever comes next.
    if (row_ >= geometry_.linesPerPage)
        pageBreakPending_ = true;
}

void TextGrid::NewPage() {
    pageBreakPending_ = false;
    sink_.EndPage();
    ++pageIndex_;
    StartPage();
}

void TextGrid::NewCopy() {
    pageBreakPending_ = false;
    sink_.EndPage();
    ++pageIndex_;
    // Numbering restarts here because PageHeader counts from copyFirstPage_.
    copyFirstPage_ = pageIndex_;
    StartPage();
}

void TextGrid::BreakPendingPage() {
    if (pageBreakPending_)
        NewPage();
}

void TextGrid::Finish() {
    if (finished_)
        return;
    // The flag is set first, so a second call ends no page twice.
    finished_ = true;
    sink_.EndPage();
}

} // namespace pondix

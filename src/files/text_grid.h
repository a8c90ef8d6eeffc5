#pragma once
// The page layout of the set-up listing printer: fixed-pitch characters on a grid of character
// cells, a page header with the document title and page number, line wrapping, tab stops and page
// breaks. The printer (Qt) draws what this grid tells it; the grid itself knows no device.
#include <string>
#include <string_view>

namespace pondix {

// What a printer reports about its page: the printable area in device pixels and its resolution.
struct PageMetrics {
    int printableWidth = 0;
    int printableHeight = 0;
    int dpiX = 0;
    int dpiY = 0;
};

struct TextGridGeometry {
    int charsPerLine = 0;
    int linesPerPage = 0;
};

enum class TextGridError { None, NoResolution, AreaTooSmall };

// The page header: two empty rows, title and page number, two empty rows.
inline constexpr int kPageHeaderRows = 5;
inline constexpr int kPageHeaderTextRow = 2;

// Characters per line and lines per page count whole inches only (a printable height of 10.9
// inches at 6 lines per inch gives 60 lines). A page that has no resolution, no row below the
// header or no column right of the left margin cannot be printed on.
TextGridError ComputeTextGrid(const PageMetrics& page, int charsPerInch, int linesPerInch,
                              int leftMargin, TextGridGeometry& geometry);

// The device the grid prints on.
class TextGridSink {
public:
    virtual ~TextGridSink() = default;
    virtual void BeginPage(int pageIndex) = 0;
    virtual void EndPage() = 0;
    virtual void DrawCell(int column, int row, char32_t character) = 0;
};

class TextGrid {
public:
    // The geometry must come from ComputeTextGrid without error. The first page begins at once.
    TextGrid(TextGridSink& sink, std::u32string title, TextGridGeometry geometry, int leftMargin,
             int tabWidth);

    // Tab: to the next multiple of the tab width; form feed: new page; carriage return: back to
    // the left margin; line feed: new line; every other character takes one cell. A character
    // reaching the end of the line wraps to the next one.
    void Print(std::u32string_view text);
    void NewLine();
    void NewPage();
    // Starts the next copy of the document on a new page, its pages numbered from 1 again.
    void NewCopy();
    // Ends the last page.
    void Finish();

    int Row() const { return row_; }
    int Column() const { return column_; }
    int PageIndex() const { return pageIndex_; }
    int LeftMargin() const { return leftMargin_; }
    const TextGridGeometry& Geometry() const { return geometry_; }

private:
    void StartPage();
    void PageHeader();
    void BreakPendingPage();
    void AdvanceColumn(int newColumn);

    TextGridSink& sink_;
    std::u32string title_;
    TextGridGeometry geometry_;
    int leftMargin_;
    int tabWidth_;
    int row_ = 0;
    int column_ = 0;
    int pageIndex_ = 0;
    int copyFirstPage_ = 0; // the page index the current copy started on
    // A filled page is changed only when something follows, so a listing that ends on the last
    // row of a page leaves no page holding nothing but its header.
    bool pageBreakPending_ = false;
    bool finished_ = false;
};

} // namespace pondix

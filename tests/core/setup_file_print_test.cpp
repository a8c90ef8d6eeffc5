// The page layout of the listing printer: geometry, page header, tabs, wrapping, page breaks.
#include "files/text_grid.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace pondix {
namespace {

// Records the pages as rows of text.
class PageRecorder : public TextGridSink {
public:
    void BeginPage(int pageIndex) override {
        EXPECT_FALSE(open) << "page begun twice";
        EXPECT_EQ(pageIndex, static_cast<int>(pages.size()));
        pages.emplace_back();
        open = true;
    }
    void EndPage() override {
        EXPECT_TRUE(open) << "page ended twice";
        open = false;
    }
    void DrawCell(int column, int row, char32_t c) override {
        EXPECT_TRUE(open);
        EXPECT_GE(column, 0);
        EXPECT_LT(column, geometry.charsPerLine);
        EXPECT_GE(row, 0);
        EXPECT_LT(row, geometry.linesPerPage);
        auto& line = pages.back()[row];
        if (line.size() <= static_cast<std::size_t>(column))
            line.resize(static_cast<std::size_t>(column) + 1, ' ');
        line[static_cast<std::size_t>(column)] = static_cast<char>(c);
    }
    // Row text of a page, "" for an empty row.
    std::string Row(int page, int row) const {
        const auto& p = pages.at(static_cast<std::size_t>(page));
        const auto it = p.find(row);
        return it == p.end() ? std::string() : it->second;
    }

    TextGridGeometry geometry;
    std::vector<std::map<int, std::string>> pages;
    bool open = false;
};

constexpr int kCpi = 14;
constexpr int kLpi = 6;
constexpr int kMargin = 16;
constexpr int kTab = 8;

TEST(TextGridGeometry, WholeInchesOfThePrintableArea) {
    struct Case {
        const char* what;
        PageMetrics page;
        TextGridError error;
        int charsPerLine, linesPerPage;
    } cases[] = {
        {"8 x 10.9 inches at 300 dpi", {2400, 3270, 300, 300}, TextGridError::None, 112, 60},
        {"8.99 x 11 inches at 600 x 300 dpi", {5394, 3300, 600, 300}, TextGridError::None, 112, 66},
        {"no resolution", {2400, 3270, 0, 300}, TextGridError::NoResolution, 0, 0},
        {"no vertical resolution", {2400, 3270, 300, -1}, TextGridError::NoResolution, 0, 0},
        {"less than an inch high", {2400, 299, 300, 300}, TextGridError::AreaTooSmall, 0, 0},
        {"no printable area", {0, 0, 300, 300}, TextGridError::AreaTooSmall, 0, 0},
        {"one inch wide: no column right of the margin",
         {300, 3270, 300, 300},
         TextGridError::AreaTooSmall,
         0,
         0},
        {"two inches wide", {600, 3270, 300, 300}, TextGridError::None, 28, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextGridGeometry g{1, 1};
        EXPECT_EQ(ComputeTextGrid(c.page, kCpi, kLpi, kMargin, g), c.error);
        if (c.error == TextGridError::None) {
            EXPECT_EQ(g.charsPerLine, c.charsPerLine);
            EXPECT_EQ(g.linesPerPage, c.linesPerPage);
        }
    }
    // The header takes five rows: a page of five rows has none left for text.
    TextGridGeometry g;
    EXPECT_EQ(ComputeTextGrid({2400, 300, 300, 300}, kCpi, 5, kMargin, g),
              TextGridError::AreaTooSmall);
    EXPECT_EQ(ComputeTextGrid({2400, 300, 300, 300}, kCpi, 6, kMargin, g), TextGridError::None);
    EXPECT_EQ(g.linesPerPage, 6);
}

class TextGridTest : public ::testing::Test {
protected:
    TextGrid& Start(TextGridGeometry geometry, std::u32string title = U"tank1.orv") {
        recorder.geometry = geometry;
        grid = std::make_unique<TextGrid>(recorder, std::move(title), geometry, kMargin, kTab);
        return *grid;
    }
    PageRecorder recorder;
    std::unique_ptr<TextGrid> grid;
};

TEST_F(TextGridTest, PageHeaderAndPagination) {
    TextGrid& g = Start({112, 60});
    // 55 text rows per page below the five header rows.
    auto line = [](int i) {
        return U"line " + std::u32string(1, static_cast<char32_t>(U'0' + i % 10));
    };
    for (int i = 1; i <= 605; ++i)
        g.Print(line(i) + U"\r\n");
    EXPECT_EQ(recorder.pages.size(), 11U) << "a listing ending on the last row adds no page";
    g.Print(line(606) + U"\r\n");
    g.Finish();
    EXPECT_FALSE(recorder.open);
    ASSERT_EQ(recorder.pages.size(), 12U);

    const std::string pad(16, ' ');
    for (int page = 0; page < 12; ++page) {
        SCOPED_TRACE(page);
        for (int row : {0, 1, 3, 4})
            EXPECT_EQ(recorder.Row(page, row), "");
        EXPECT_EQ(recorder.Row(page, 5), pad + "line " + std::to_string((page * 55 + 1) % 10));
    }
    // Title centred from column 112 / 2 - 9 / 2 = 52; page number from 112 - length - 1.
    EXPECT_EQ(recorder.Row(0, 2),
              std::string(52, ' ') + "tank1.orv" + std::string(110 - 61, ' ') + "1");
    EXPECT_EQ(recorder.Row(11, 2).substr(52, 9), "tank1.orv");
    EXPECT_EQ(recorder.Row(11, 2).substr(109), "12");
    EXPECT_EQ(recorder.Row(0, 59), pad + "line 5");
    EXPECT_EQ(recorder.Row(10, 59), pad + "line 5");
    EXPECT_EQ(recorder.Row(11, 5), pad + "line 6");
}

TEST_F(TextGridTest, TabsWrapAndControlCharacters) {
    TextGrid& g = Start({40, 12}, U"a title much too long for its place here");
    // Tab stops at absolute columns that are multiples of 8, the margin's 16 columns included.
    g.Print(U"a\tb\tc\r\n");
    EXPECT_EQ(recorder.Row(0, 5), std::string(16, ' ') + "a       b       c");
    // A tab at or beyond the end of the line goes on the next line.
    g.Print(U"1234567890123456\tx\r\n");
    EXPECT_EQ(recorder.Row(0, 6), std::string(16, ' ') + "1234567890123456");
    EXPECT_EQ(recorder.Row(0, 7), std::string(16, ' ') + "x");
    // Characters wrap at the end of the line; a line that fills it exactly leaves an empty line.
    g.Print(std::u32string(30, U'w') + U"\r\n");
    EXPECT_EQ(recorder.Row(0, 8), std::string(16, ' ') + std::string(24, 'w'));
    EXPECT_EQ(recorder.Row(0, 9), std::string(16, ' ') + std::string(6, 'w'));
    g.Print(std::u32string(24, U'z') + U"\r\n");
    EXPECT_EQ(recorder.Row(0, 10), std::string(16, ' ') + std::string(24, 'z'));
    EXPECT_EQ(recorder.Row(0, 11), "");
    EXPECT_EQ(recorder.pages.size(), 1U) << "the page changes only when something follows";
    // A carriage return alone goes back to the margin and writes over the row.
    g.Print(U"abc\rX");
    EXPECT_EQ(recorder.pages.size(), 2U);
    EXPECT_EQ(recorder.Row(1, 5), std::string(16, ' ') + "Xbc");
    // Form feed: a new page.
    g.Print(U"\f!");
    EXPECT_EQ(recorder.Row(2, 5), std::string(16, ' ') + "!");
    // The header does not wrap: the title stops before the page number.
    EXPECT_EQ(recorder.Row(0, 2), "a title much too long for its place he1");
    EXPECT_EQ(recorder.Row(2, 2).substr(38), "3");
    g.Finish();
    EXPECT_EQ(recorder.pages.size(), 3U);
    EXPECT_FALSE(recorder.open);
}

} // namespace
} // namespace pondix

// The listing printer, checked on what a real print to PDF holds.
#include "files/text_printer_view.h"
#include "pdf_tools.h"
#include "scripted_prompter.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace pondix {
namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kMarginInches = 0.25;

class TextPrinterTest : public ::testing::Test {
protected:
    // A printer into a PDF file with a page of the given size, quarter-inch margins, 300 dpi.
    std::unique_ptr<CTextPrinter> PdfPrinter(double widthInches, double heightInches,
                                             const QString& title = QStringLiteral("tank1.orv")) {
        pdf = dir.filePath(QStringLiteral("out.pdf"));
        auto printer = std::make_unique<CTextPrinter>(title, 14, 6, 16, 8, prompter);
        printer->PrintToPdf(pdf);
        printer->Printer().setResolution(300);
        printer->Printer().setPageLayout(QPageLayout(
            QPageSize(QSizeF(widthInches, heightInches), QPageSize::Inch), QPageLayout::Portrait,
            QMarginsF(kMarginInches, kMarginInches, kMarginInches, kMarginInches),
            QPageLayout::Inch));
        return printer;
    }
    // Where a cell of the grid lies on the page, in points.
    static double ColumnX(int column) { return (kMarginInches + column / 14.0) * kPointsPerInch; }
    static double RowTop(int row) { return (kMarginInches + row / 6.0) * kPointsPerInch; }

    static std::optional<test::PdfWord> Find(const std::vector<test::PdfWord>& words,
                                             const QString& text) {
        const auto it = std::find_if(words.begin(), words.end(),
                                     [&](const test::PdfWord& w) { return w.text == text; });
        if (it == words.end())
            return std::nullopt;
        return *it;
    }
    // The word starts in this cell.
    static void ExpectAt(const std::vector<test::PdfWord>& words, const QString& text, int column,
                         int row) {
        const auto word = Find(words, text);
        ASSERT_TRUE(word) << text.toStdString();
        EXPECT_NEAR(word->xMin, ColumnX(column), 0.5) << text.toStdString();
        EXPECT_GE(word->yMin, RowTop(row) - 1.0) << text.toStdString();
        EXPECT_LT(word->yMax, RowTop(row + 1) + 1.0) << text.toStdString();
    }

    QTemporaryDir dir;
    test::ScriptedPrompter prompter;
    QString pdf;
};

// A page 8 inches wide at 300 dpi holds 112 characters per line; a printable height of 10.9
// inches holds 60 lines, the first five of them the page header.
TEST_F(TextPrinterTest, PageGeometryAndPaginationOnPaper) {
    {
        auto printer = PdfPrinter(8.5, 11.4);
        ASSERT_TRUE(printer->PrintText(U"a\tb\tc\r\n"));
        ASSERT_NE(printer->Grid(), nullptr);
        EXPECT_EQ(printer->Grid()->Geometry().charsPerLine, 112);
        EXPECT_EQ(printer->Grid()->Geometry().linesPerPage, 60);
        for (int i = 2; i <= 606; ++i)
            printer->PrintText(U"row" + QString::number(i).toStdU32String() + U"\r\n");
    }
    EXPECT_TRUE(prompter.Prompts().empty());
    ASSERT_EQ(test::PdfPageCount(pdf), 12);

    const auto first = test::PdfPageWords(pdf, 1);
    ExpectAt(first, QStringLiteral("tank1.orv"), 112 / 2 - 9 / 2, 2);
    ExpectAt(first, QStringLiteral("1"), 110, 2);
    // Tab stops at multiples of 8 from the page edge, the left margin of 16 included.
    ExpectAt(first, QStringLiteral("a"), 16, 5);
    ExpectAt(first, QStringLiteral("b"), 24, 5);
    ExpectAt(first, QStringLiteral("c"), 32, 5);
    ExpectAt(first, QStringLiteral("row55"), 16, 59);

    const auto last = test::PdfPageWords(pdf, 12);
    ExpectAt(last, QStringLiteral("12"), 109, 2);
    ExpectAt(last, QStringLiteral("row606"), 16, 5);
    const QString lastText = test::PdfPageText(pdf, 11);
    EXPECT_TRUE(lastText.contains(QStringLiteral("row551")));
    EXPECT_TRUE(lastText.contains(QStringLiteral("row605")));
    EXPECT_FALSE(lastText.contains(QStringLiteral("row606")));
}

TEST_F(TextPrinterTest, PrintLineStartsOnAFreshLine) {
    {
        auto printer = PdfPrinter(8.5, 11);
        printer->PrintText(U"first");
        printer->PrintLine(U"second", true);
        printer->PrintLine(U"third", false);
        printer->PrintLine(U"", true);
        printer->PrintLine(U"fourth", true);
        EXPECT_EQ(printer->Grid()->Row(), 10);
    }
    const auto words = test::PdfPageWords(pdf, 1);
    ExpectAt(words, QStringLiteral("first"), 16, 5);
    ExpectAt(words, QStringLiteral("second"), 16, 6);
    ExpectAt(words, QStringLiteral("third"), 16, 7);
    ExpectAt(words, QStringLiteral("fourth"), 16, 9);
}

// A page with no room below its header, or none right of the left margin, is refused with one
// message instead of turning pages for ever; nothing is printed.
TEST_F(TextPrinterTest, PageTooSmallIsRefused) {
    const std::pair<double, double> pages[] = {{8.5, 1.4}, {2.0, 11.0}};
    for (const auto& [width, height] : pages) {
        SCOPED_TRACE(width);
        prompter.Clear();
        {
            auto printer = PdfPrinter(width, height);
            EXPECT_FALSE(printer->PrintText(U"text\r\n"));
            EXPECT_FALSE(printer->PrintLine(U"more", true));
            EXPECT_FALSE(printer->DocumentStarted());
        }
        ASSERT_EQ(prompter.Texts(),
                  std::vector<std::string>{"Printing is not possible: the printable area of the "
                                           "page is too small for the page header."});
        EXPECT_EQ(prompter.Prompts()[0].icon, PromptIcon::Error);
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }

    // Two inches by one of printable area: 28 columns, 6 rows, one of them below the header.
    prompter.Clear();
    {
        auto printer = PdfPrinter(2.5, 1.5);
        EXPECT_TRUE(printer->PrintText(U"x\r\n"));
        EXPECT_EQ(printer->Grid()->Geometry().charsPerLine, 28);
        EXPECT_EQ(printer->Grid()->Geometry().linesPerPage, 6);
    }
    EXPECT_TRUE(prompter.Prompts().empty());
    EXPECT_EQ(test::PdfPageCount(pdf), 1);
}

} // namespace
} // namespace pondix

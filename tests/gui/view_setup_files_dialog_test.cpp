// The set-up file viewer (dialog 130) offscreen, on real files, printing to real PDF files.
#include "../core/setup_file_test_support.h"
#include "files/view_setup_files_dialog.h"
#include "modal_helper.h"
#include "pdf_tools.h"
#include "platform/qt_control_ids.h"
#include "resources/string_table.h"
#include "scripted_prompter.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace pondix {
namespace {

using test::ValueLine;

// Width of one printed character cell in PDF points, at 72 points per inch and fourteen cells per
// inch. For example, 35 cells come to 35 × 72 / 14 = 180 points.
constexpr double kCellPoints = 72.0 / 14.0;

// Builds the viewer on a temporary folder and a scripted prompter, and finds its controls by id.
// Members are initialised in declaration order, so dir and prompter exist before the dialog that
// uses the prompter, and the dialog is destroyed before them.
class ViewSetUpFilesTest : public ::testing::Test {
protected:
    // The dialog is shown here so every test starts from the visible, empty state. The control
    // pointers belong to the dialog and stay valid as long as it lives.
    ViewSetUpFilesTest() : dialog(nullptr, prompter) {
        listing = FindControl<QPlainTextEdit>(&dialog, 1060);
        pathEdit = FindControl<QLineEdit>(&dialog, 1002);
        select = FindControl<QPushButton>(&dialog, 1017);
        user = FindControl<QPlainTextEdit>(&dialog, 1058);
        print = FindControl<QPushButton>(&dialog, 1003);
        close = FindControl<QPushButton>(&dialog, 2);
        dialog.show();
    }

    // Writes the bytes exactly as given into the temporary folder and returns the full path, which
    // the tests compare with the path shown.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir.File(name);
        test::WriteBytes(path, bytes);
        return path;
    }
    // The file choice is queued before the click, because the dialog asks the prompter for a file
    // during the click itself.
    void Choose(const std::string& path) {
        prompter.ExpectFileChoice(path);
        QTest::mouseClick(select, Qt::LeftButton);
    }
    // Sends the print to a PDF in the temporary folder, so there is no print dialog. Returns that
    // file's path for the PDF readers.
    QString PrintToPdf() {
        const QString pdf = QString::fromStdString(dir.File("printout.pdf"));
        dialog.SetPdfOutput(pdf);
        QTest::mouseClick(print, Qt::LeftButton);
        return pdf;
    }
    // Returns the first extracted word whose whole text matches, or nullptr so the test can check
    // all its words with one ASSERT.
    static const test::PdfWord* Word(const std::vector<test::PdfWord>& words, const QString& text) {
        const auto it = std::find_if(words.begin(), words.end(),
                                     [&](const test::PdfWord& w) { return w.text == text; });
        return it == words.end() ? nullptr : &*it;
    }
    // The x position of the text after the tab of the listing's line, in pixels.
    double XAfterTab(int lineNumber) {
        // Each listing line is one text block, and findBlockByNumber counts from 0.
        const QTextBlock block = listing->document()->findBlockByNumber(lineNumber);
        const int tab = static_cast<int>(block.text().indexOf(QLatin1Char('\t')));
        // cursorToX gives the x of the cursor position just after the tab, that is, where the
        // value starts. It is in document coordinates, so the tests add documentMargin to the
        // expected stops.
        return block.layout()->lineAt(0).cursorToX(tab + 1);
    }
    double DialogUnits(int units) const {
        const QString letters =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // A dialog unit is a quarter of the average letter width, averaged over the 52 letters. If
        // they advance 364 px, a letter averages 7 px, and 110 units come to 110 × 7 / 4 = 192.5
        // px.
        return units * QFontMetricsF(listing->font()).horizontalAdvance(letters) / 52.0 / 4.0;
    }

    test::TempDir dir;
    test::ScriptedPrompter prompter;
    CViewSetUpFiles dialog;
    QPlainTextEdit* listing = nullptr;
    QLineEdit* pathEdit = nullptr;
    QPushButton* select = nullptr;
    QPlainTextEdit* user = nullptr;
    QPushButton* print = nullptr;
    QPushButton* close = nullptr;
};

TEST_F(ViewSetUpFilesTest, ShowsTheChosenFile) {
    // All six controls must exist under their ids before any of their states mean anything.
    ASSERT_TRUE(listing && pathEdit && select && user && print && close);
    EXPECT_FALSE(print->isEnabled());
    EXPECT_TRUE(listing->isReadOnly());
    EXPECT_TRUE(user->isReadOnly());
    EXPECT_TRUE(pathEdit->isReadOnly());

    auto text = test::OrvFile();
    // A label wider than the first tab stop and narrower than the second.
    const std::string wideLabel(32, 'L');
    text.Lines("SET_UP").push_back(ValueLine(41006, "1.000000", wideLabel, "On"));
    const std::string path = Write("tank1.orv", text.Build());
    Choose(path);

    // One file question was asked, for opening, with the filter from string 10615. No extension or
    // starting path is proposed, because no file was shown yet.
    ASSERT_EQ(prompter.FileChoices().size(), 1U);
    const FileChoice& choice = prompter.FileChoices()[0];
    EXPECT_FALSE(choice.save);
    EXPECT_EQ(choice.filter, LoadString(10615));
    EXPECT_EQ(choice.defaultExtension, "");
    EXPECT_EQ(choice.initialPath, "");
    EXPECT_TRUE(prompter.Prompts().empty());
    // The wait cursor was shown at least once while the file loaded, and it is gone afterwards.
    EXPECT_GE(prompter.WaitCursorsShown(), 1);
    EXPECT_FALSE(prompter.WaitCursorActive());

    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(pathEdit->text().toStdString(), path);
    // The user-information text is shown line by line; the lines the file leaves empty still end
    // in newlines.
    EXPECT_EQ(user->toPlainText(), QStringLiteral("Tank 1\nLine 2\n\n\n\n\n\n\n"));
    // Each parameter becomes label, tab, value and a blank, plus the unit when there is one. An
    // empty line separates the two sections.
    EXPECT_EQ(listing->toPlainText(), QStringLiteral("INSTRUMENT INFORMATION\n"
                                                     "Instrument type:\tORV 3 \n"
                                                     "Program number:\t3 \n"
                                                     "Program version:\t12 \n"
                                                     "Serial number:\t123-4567 \n"
                                                     "First normal set-up reg:\t41000 \n"
                                                     "Number of normal set-up:\t3 \n"
                                                     "First special set-up reg:\t41200 \n"
                                                     "Number of special set-up:\t0 \n"
                                                     "Set-up version:\t7 \n"
                                                     "Set-up data version:\t2 \n"
                                                     "\n"
                                                     "SET-UP DATA\n"
                                                     "Decimals:\t2 \n"
                                                     "Capacity:\t1500.00 kg\n"
                                                     "Filter time:\t0.50 s\n") +
                                          QString::fromStdString(wideLabel) +
                                          QStringLiteral("\tOn \n"));

    // Values line up at the first tab stop, 110 dialog units; a label beyond it goes to the
    // second one at 165.
    const double margin = listing->document()->documentMargin();
    const double wide =
        QFontMetricsF(listing->font()).horizontalAdvance(QString::fromStdString(wideLabel));
    ASSERT_GT(wide, DialogUnits(110));
    ASSERT_LT(wide, DialogUnits(165) - 5);
    EXPECT_NEAR(XAfterTab(1), DialogUnits(110) + margin, 1.5);
    EXPECT_NEAR(XAfterTab(14), DialogUnits(110) + margin, 1.5);
    EXPECT_NEAR(XAfterTab(16), DialogUnits(165) + margin, 1.5);

    // The next choice proposes the current file.
    prompter.ExpectFileChoice("");
    QTest::mouseClick(select, Qt::LeftButton);
    EXPECT_EQ(prompter.FileChoices().back().initialPath, path);
    EXPECT_EQ(pathEdit->text().toStdString(), path) << "a cancelled choice changes nothing";
    EXPECT_TRUE(print->isEnabled());

    // Close ends the dialog as rejected, since it only views files.
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(ViewSetUpFilesTest, ABadFileShowsItsMessageAndClearsEverything) {
    Choose(Write("good.orv", test::OrvFile().Build()));
    ASSERT_TRUE(print->isEnabled());

    auto unfinished = test::OrvFile();
    // Without its FILE_OK section the file counts as unfinished.
    unfinished.Remove("FILE_OK");
    const std::string bad = Write("unfinished.orv", unfinished.Build());
    Choose(bad);
    // The message is string 10630 followed by the path in parentheses. The path, user text and
    // listing are all cleared and printing is disabled, even though a good file was shown before.
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{LoadString(10630) + "\n(" + bad + ")"});
    EXPECT_FALSE(print->isEnabled());
    EXPECT_EQ(pathEdit->text(), QString());
    EXPECT_EQ(user->toPlainText(), QString());
    EXPECT_EQ(listing->toPlainText(), QString());

    auto longLine = test::OrvFile();
    // A line of 401 characters brings string 10624 followed by ": " and the path. Only the first
    // text is checked.
    longLine.Lines("SET_UP")[1] = std::string(401, 'x');
    const std::string broken = Write("broken.orv", longLine.Build());
    prompter.Clear();
    Choose(broken);
    ASSERT_FALSE(prompter.Texts().empty());
    EXPECT_EQ(prompter.Texts()[0], LoadString(10624) + ": " + broken);
    EXPECT_FALSE(print->isEnabled());

    prompter.Clear();
    // A file that does not exist gives one prompt and leaves everything empty.
    Choose(dir.File("gone.orv"));
    EXPECT_EQ(prompter.Prompts().size(), 1U);
    EXPECT_FALSE(print->isEnabled());
    EXPECT_EQ(listing->toPlainText(), QString());
}

TEST_F(ViewSetUpFilesTest, PrintsTheListingWithLabelsInColumns) {
    auto text = test::OrvFile();
    // A 40-letter label, longer than the 35 columns before the value column, so its value must
    // follow it directly.
    text.Lines("SET_UP").push_back(ValueLine(41006, "1.000000", std::string(40, 'L'), "On"));
    Choose(Write("tank1.orv", text.Build()));
    const QString pdf = PrintToPdf();
    EXPECT_TRUE(prompter.Prompts().empty());
    // The whole listing fits on one page.
    ASSERT_EQ(test::PdfPageCount(pdf), 1);

    const QString page = test::PdfPageText(pdf, 1, true);
    const QStringList lines = page.split(QLatin1Char('\n'));
    auto indexOf = [&](const QString& start) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].trimmed().startsWith(start))
                return i;
        return -1;
    };
    // The three section headings must appear in this order: instrument information, optional
    // information, set-up data.
    const int info = indexOf(QStringLiteral("INSTRUMENT INFORMATION"));
    const int optional = indexOf(QStringLiteral("OPTIONAL INFORMATION"));
    const int setUp = indexOf(QStringLiteral("SET-UP DATA"));
    ASSERT_GE(info, 0) << page.toStdString();
    ASSERT_LT(info, optional);
    ASSERT_LT(optional, setUp);
    // Each heading is underlined with one dash per character: 22, 20 and 11 dashes for the three
    // headings.
    EXPECT_EQ(lines[info + 1].trimmed(), QString(22, QLatin1Char('-')));
    EXPECT_TRUE(lines[info + 2].trimmed().startsWith(QStringLiteral("Instrument type:")));
    EXPECT_EQ(lines[optional + 1].trimmed(), QString(20, QLatin1Char('-')));
    EXPECT_EQ(lines[optional + 2].trimmed(), QStringLiteral("Tank 1"));
    EXPECT_EQ(lines[optional + 3].trimmed(), QStringLiteral("Line 2"));
    EXPECT_EQ(lines[setUp + 1].trimmed(), QString(11, QLatin1Char('-')));
    // The file name appears somewhere on the page.
    EXPECT_TRUE(page.contains(QStringLiteral("tank1.orv")));

    // Values begin 35 columns after their label; a longer label is followed directly.
    const auto words = test::PdfPageWords(pdf, 1);
    const auto* label = Word(words, QStringLiteral("Capacity:"));
    const auto* value = Word(words, QStringLiteral("1500.00"));
    const auto* heading = Word(words, QStringLiteral("INSTRUMENT"));
    // The long label and its value print with no gap, so the extraction gives one word of 40
    // letters plus "On".
    const auto* longLabel = Word(words, QString(40, QLatin1Char('L')) + QStringLiteral("On"));
    ASSERT_TRUE(label && value && heading && longLabel);
    EXPECT_NEAR(label->xMin, heading->xMin, 0.5);
    // The label starts at the heading's column, and its value 35 cells, about 180 points, to the
    // right.
    EXPECT_NEAR(value->xMin - label->xMin, 35 * kCellPoints, 0.5);
    // One word of 42 characters spans 42 cells, about 216 points.
    EXPECT_NEAR(longLabel->xMax - longLabel->xMin, 42 * kCellPoints, 1.0);
}

// A MIV file: text parameters follow the numeric ones after one empty line, on paper too.
TEST_F(ViewSetUpFilesTest, PrintsTextParametersAfterTheNumericOnes) {
    Choose(Write("batch.miv", test::MivFile().Build()));
    // A MIV file printed to PDF and cut into lines.
    const QStringList lines = test::PdfPageText(PrintToPdf(), 1, true).split(QLatin1Char('\n'));
    const auto batch = std::find_if(lines.begin(), lines.end(), [](const QString& l) {
        return l.trimmed().startsWith(QStringLiteral("Batch size:"));
    });
    ASSERT_NE(batch, lines.end());
    ASSERT_LT(batch + 2, lines.end());
    // Exactly one empty line lies between the last numeric parameter and the first text parameter.
    EXPECT_EQ(batch[1].trimmed(), QString());
    EXPECT_TRUE(batch[2].trimmed().startsWith(QStringLiteral("Product name:")));
    EXPECT_TRUE(batch[2].trimmed().endsWith(QStringLiteral("MIXER A")));
}

// The file's bytes, in the instruments' code page (Windows-1252: B4 acute accent, E4 a umlaut,
// 80 euro sign), are shown and printed as their characters; labels line up by characters, not
// bytes.
TEST_F(ViewSetUpFilesTest, EightBitTextIsShownAndPrinted) {
    auto text = test::OrvFile();
    text.Lines("USER_INFO")[0] = "Waage \xb4\xe4 \x80";
    text.Lines("USER_INFO")[1] = "Gr\xf6\xdf"
                                 "e";
    // A label with two accented characters: 19 characters, though its bytes differ from its
    // characters when encoded.
    text.Lines("SET_UP")[1] =
        ValueLine(41002, "1500.000000", "Gew\xe4hlte Kapazit\xe4t:", "1500.00", "kg");
    text.Lines("SET_UP")[2] = ValueLine(41004, "0.500000", "Z\xe4hlzeit:", "0.50", "s");
    Choose(Write("waage.orv", text.Build()));
    EXPECT_TRUE(prompter.Prompts().empty());
    // On screen the bytes appear as the characters the file's code page gives them.
    EXPECT_TRUE(user->toPlainText().startsWith(
        QStringLiteral(u"Waage \u00b4\u00e4 \u20ac\nGr\u00f6\u00dfe\n")));
    EXPECT_TRUE(listing->toPlainText().contains(
        QStringLiteral(u"Gew\u00e4hlte Kapazit\u00e4t:\t1500.00 kg\nZ\u00e4hlzeit:\t0.50 s\n")));

    const QString pdf = PrintToPdf();
    const QString page = test::PdfPageText(pdf, 1);
    EXPECT_TRUE(page.contains(QStringLiteral(u"Waage \u00b4\u00e4 \u20ac"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral(u"Gr\u00f6\u00dfe")));
    EXPECT_TRUE(page.contains(QStringLiteral(u"Z\u00e4hlzeit:")));
    const auto words = test::PdfPageWords(pdf, 1);
    const auto* label = Word(words, QStringLiteral(u"Gew\u00e4hlte"));
    const auto* value = Word(words, QStringLiteral("1500.00"));
    ASSERT_TRUE(label && value);
    // The 35 cells are counted in characters, so the accented label puts its value at the same
    // offset as a plain one.
    EXPECT_NEAR(value->xMin - label->xMin, 35 * kCellPoints, 0.5);
}

// A lone carriage return ends a line on paper as it does on the screen.
TEST_F(ViewSetUpFilesTest, LoneCarriageReturnEndsAPrintedRow) {
    auto text = test::OrvFile();
    // A carriage return with no line feed inside a user-information line.
    text.Lines("USER_INFO")[0] = "Tank 1\rNorth hall";
    Choose(Write("tank1.orv", text.Build()));
    EXPECT_TRUE(user->toPlainText().startsWith(QStringLiteral("Tank 1\nNorth hall\n")));
    const QStringList lines = test::PdfPageText(PrintToPdf(), 1, true).split(QLatin1Char('\n'));
    const auto tank = std::find_if(lines.begin(), lines.end(), [](const QString& l) {
        return l.trimmed().startsWith(QStringLiteral("Tank 1"));
    });
    ASSERT_NE(tank, lines.end());
    ASSERT_LT(tank + 1, lines.end());
    // The two parts must land on separate printed rows, not overprinted on one.
    EXPECT_EQ(tank->trimmed(), QStringLiteral("Tank 1")) << "not overprinted on one row";
    EXPECT_EQ(tank[1].trimmed(), QStringLiteral("North hall"));
}

// The print dialog proposes a PDF file beside the set-up file, and the copies asked for there
// are all in the PDF, each numbered from page 1.
TEST_F(ViewSetUpFilesTest, PrintDialogProposesThePdfBesideTheFileAndPrintsTheCopies) {
    const std::string path = Write("tank1.orv", test::OrvFile().Build());
    Choose(path);
    const QString proposed = QString::fromStdString(path) + QStringLiteral(".pdf");
    QString shown;
    // Runs the callback when the print dialog opens modally. The widgets are found by their object
    // names.
    test::OnNextModal<QPrintDialog>([&](QPrintDialog* printDialog) {
        auto* fileName = printDialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* printers = printDialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* copies = printDialog->findChild<QSpinBox*>(QStringLiteral("copies"));
        // If the dialog's layout lacks a widget, rejecting it ends the print; "shown" then stays
        // empty and the checks below fail, instead of the test hanging on an open dialog.
        if (fileName == nullptr || printers == nullptr || copies == nullptr) {
            printDialog->reject();
            return;
        }
        shown = fileName->text();
        // The last printer entry is taken to be the PDF file output.
        printers->setCurrentIndex(printers->count() - 1); // "Print to File (PDF)"
        // Two copies give two pages, one per copy, each a one-page listing.
        copies->setValue(2);
        printDialog->accept();
    });
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_EQ(shown, proposed);
    ASSERT_TRUE(QFileInfo::exists(proposed));
    ASSERT_EQ(test::PdfPageCount(proposed), 2);
    for (const int page : {1, 2}) {
        const QString text = test::PdfPageText(proposed, page, true);
        EXPECT_TRUE(text.contains(QStringLiteral("INSTRUMENT INFORMATION"))) << page;
        // The first text line of each page holds the file name and a page number of 1: the
        // numbering starts again with each copy.
        const QString header = text.trimmed().section(QLatin1Char('\n'), 0, 0).simplified();
        EXPECT_EQ(header, QStringLiteral("tank1.orv 1")) << page;
    }
    EXPECT_TRUE(prompter.Prompts().empty());
}

// Printing through the print dialog: cancelling it prints nothing and says nothing.
TEST_F(ViewSetUpFilesTest, CancelledPrintDialogPrintsNothing) {
    Choose(Write("tank1.orv", test::OrvFile().Build()));
    bool sawPrintDialog = false;
    // Rejecting the dialog is the whole test: no prompt follows, and the viewer stays open, ready
    // to print.
    test::OnNextModal<QPrintDialog>([&](QPrintDialog* printDialog) {
        sawPrintDialog = true;
        printDialog->reject();
    });
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_TRUE(sawPrintDialog);
    EXPECT_TRUE(prompter.Prompts().empty());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(print->isEnabled());
}

} // namespace
} // namespace pondix

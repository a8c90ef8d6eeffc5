// The sheet base under every tabbed dialog: a page that refuses to be left keeps the sheet on it,
// for another tab and for OK alike; the sheet's own OK and Cancel decide whether it closes.
#include "widgets/property_sheet.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace pondix {
namespace {

// A page that logs "+name" when it is entered and "-name" when it is asked to be left, and refuses
// to be left while mayLeave is false.
class LoggingPage : public CPropertyPage {
public:
    LoggingPage(std::string name, std::string& log) : name_(std::move(name)), log_(log) {}
    void OnSetActive() override { log_ += "+" + name_; }
    bool OnKillActive() override {
        log_ += "-" + name_;
        return mayLeave;
    }
    bool mayLeave = true;

private:
    std::string name_;
    std::string& log_;
};

// A sheet that logs its init, OK and Cancel. okCloses and cancelCloses decide whether each of
// these closes the sheet.
class TestSheet : public CPropertySheet {
public:
    explicit TestSheet(std::string& log) : CPropertySheet(QStringLiteral("Test")), log_(log) {}
    bool okCloses = true;
    bool cancelCloses = true;

protected:
    void OnInitSheet() override { log_ += "init"; }
    // Leaves the shown page only when it agrees to close.
    bool OnOK() override {
        log_ += "ok";
        return okCloses && CPropertySheet::OnOK();
    }
    // Cancel never consults the shown page, so cancelCloses alone decides.
    bool OnCancel() override {
        log_ += "cancel";
        return cancelCloses;
    }

private:
    std::string& log_;
};

// log is declared before sheet, so the string the sheet and the pages refer to is constructed
// before they are.
struct PropertySheetTest : ::testing::Test {
    std::string log;
    TestSheet sheet{log};
    LoggingPage* a = new LoggingPage("a", log);
    LoggingPage* b = new LoggingPage("b", log);
    LoggingPage* c = new LoggingPage("c", log);

    void SetUp() override {
        sheet.AddPage(a, "A");
        sheet.AddPage(b, "B");
        sheet.AddPage(c, "C");
        // Showing the sheet runs OnInitSheet and then enters the first page, which the first test
        // checks.
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    }
};

TEST_F(PropertySheetTest, InitThenTheFirstPageThenEachChangeLeavesBeforeEntering) {
    EXPECT_EQ(log, "init+a");
    log.clear();
    sheet.Tabs()->setCurrentIndex(2);
    // Leaving comes before entering, and the page between the two indexes is never touched.
    EXPECT_EQ(log, "-a+c");
    EXPECT_EQ(sheet.ActivePage(), c);
}

TEST_F(PropertySheetTest, APageThatRefusesToBeLeftStaysShownForTabsAndForOk) {
    a->mayLeave = false;
    log.clear();
    // SetActivePage's result reports the refusal, and tab 0 stays current.
    EXPECT_FALSE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.Tabs()->currentIndex(), 0);
    EXPECT_EQ(sheet.ActivePage(), a);
    QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet.isVisible());
    // The first "-a" is the refused tab change. The second comes from CPropertySheet::OnOK asking
    // the shown page, which refuses, so the sheet stays open.
    EXPECT_EQ(log, "-aok-a") << "a page that refuses keeps the sheet open for OK";
    a->mayLeave = true;
    QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(PropertySheetTest, TheSheetsOwnOkAndCancelDecideWhetherItCloses) {
    sheet.okCloses = false;
    sheet.cancelCloses = false;
    log.clear();
    QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
    // With okCloses false the base OnOK is never reached, so the shown page is not asked.
    EXPECT_EQ(log, "ok") << "an OK the sheet refuses leaves no page";
    QTest::mouseClick(sheet.CancelButton(), Qt::LeftButton);
    // Escape is refused just as the Cancel button is.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet.isVisible());
    sheet.cancelCloses = true;
    QTest::mouseClick(sheet.CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
}

TEST_F(PropertySheetTest, RemovingTheShownPageShowsAnotherAndKeepsTheIndexesRight) {
    sheet.SetActivePage(2);
    sheet.RemovePage(a);
    EXPECT_EQ(sheet.PageCount(), 2);
    // Removing a page before the shown one shifts the indexes but keeps c shown.
    EXPECT_EQ(sheet.ActivePage(), c) << "removing a page before the shown one";
    log.clear();
    sheet.RemovePage(c);
    EXPECT_EQ(sheet.ActivePage(), b);
    // The removed page is not asked to be left; only its replacement, b, is entered.
    EXPECT_EQ(log, "+b");
}

} // namespace
} // namespace pondix

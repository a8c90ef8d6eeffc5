/*
 * Drives the instruments-to-view property sheet offscreen against the simulated line, which has
 * instruments at addresses 3 and 17. Each test marks some records as selected and shows the sheet.
 * It then reads back what the address pages tick, the found count on the search page, and what the
 * records hold after OK or Cancel. Searches run the modal search dialog, which the tests step by
 * calling its Tick directly or close with one of its buttons. The line's exchange log shows which
 * addresses were asked.
 */
#include "platform/qt_control_ids.h"
#include "platform/qt_owner.h"
#include "resources/control_ids.h"
#include "resources/string_table.h"
#include "selection/instr_to_view_page.h"
#include "selection/instr_to_view_sheet.h"
#include "selection/instrument_search_dialog.h"

#include "modal_helper.h"
#include "sim_line_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <set>

namespace pondix {
namespace {

class InstrToViewSheetTest : public test::SimLineFixture {
protected:
    // Base set-up runs first so the simulated line exists before instruments are placed on it.
    void SetUp() override {
        SimLineFixture::SetUp();
        Place("orv3", 3);
        Place("miv3", 17);
    }

    // The sheet as the main list hands it over: these addresses selected.
    void Open(std::initializer_list<int> selected) {
        // Records are indexed by the address itself, and the marks go in before show() so the
        // pages start from them.
        for (const int address : selected)
            sheet.Records()[static_cast<std::size_t>(address)].selected = 1;
        sheet.show();
    }

    // Walks the pages until one ends at or above the address. Address 150 passes page 0 (last 100)
    // and stops at page 1 (last 200). An address beyond the last page gives nullptr.
    QCheckBox* Box(int address) {
        for (int page = 0; page < kAddressPageCount; ++page) {
            const AddressPage& range = kAddressPages[static_cast<std::size_t>(page)];
            if (address <= range.LastAddress())
                return FindControl<QCheckBox>(sheet.AddressPage(page), range.ControlId(address));
        }
        return nullptr;
    }
    void ShowPage(int index) { sheet.Tabs()->setCurrentIndex(index); }

    // The ticked boxes of every page, each page shown in turn.
    std::set<int> Ticked() {
        // Ends with the last address page current, not the page that was current before.
        std::set<int> ticked;
        for (int page = 0; page < kAddressPageCount; ++page) {
            ShowPage(page);
            const AddressPage& range = kAddressPages[static_cast<std::size_t>(page)];
            for (int address = range.firstAddress; address <= range.LastAddress(); ++address)
                if (Box(address)->isChecked())
                    ticked.insert(address);
        }
        return ticked;
    }
    std::set<int> SelectedRecords() {
        std::set<int> selected;
        // Index 0 of the records is never read here; addresses run from 1 to 247.
        for (int address = 1; address <= 247; ++address)
            if (sheet.Records()[static_cast<std::size_t>(address)].selected != 0)
                selected.insert(address);
        return selected;
    }
    // Control 1010 on the search page holds the number of instruments the last search found, as
    // text.
    QString FoundShown() { return FindControl<QLineEdit>(sheet.SearchPage(), 1010)->text(); }
    void ClickSearch() {
        // The search tab is made current before its button is pressed, as a user would have to.
        ShowPage(3);
        QTest::mouseClick(FindControl<QPushButton>(sheet.SearchPage(), ctl::kSearchButton),
                          Qt::LeftButton);
    }
    // Button 1 of the sheet is OK; the Cancel test presses button 2.
    void ClickOk() { QTest::mouseClick(FindControl<QPushButton>(&sheet, 1), Qt::LeftButton); }

    // Members of the derived class are built after the fixture base, so the line's comm already
    // exists when the sheet takes it.
    CInstrToViewPropSheet sheet{comm};
};

TEST_F(InstrToViewSheetTest, PagesHoldTheirAddressesBoxesKnownByNumber) {
    Open({});
    EXPECT_EQ(sheet.windowTitle().toStdString(), LoadString(103));
    // Three address pages and the search page.
    ASSERT_EQ(sheet.Tabs()->count(), 4);
    EXPECT_EQ(sheet.Tabs()->tabText(0), "1 - 100");
    EXPECT_EQ(sheet.Tabs()->tabText(3), "Search for instruments");
    const struct {
        int page;
        int address;
        int id;
    } boxes[] = {{0, 1, 1003},   {0, 100, 1102}, {1, 101, 1008},
                 {1, 200, 1107}, {2, 201, 1009}, {2, 247, 1055}};
    for (const auto& b : boxes) {
        auto* box = FindControl<QCheckBox>(sheet.AddressPage(b.page), b.id);
        ASSERT_NE(box, nullptr) << b.id;
        EXPECT_EQ(box->text(), QString::number(b.address));
    }
    // Page 2 holds addresses 201 to 247, so it has 47 boxes.
    EXPECT_EQ(sheet.AddressPage(2)->findChildren<QCheckBox*>().size(), 47);
    EXPECT_EQ(FoundShown(), "0");
}

TEST_F(InstrToViewSheetTest, SearchTicksExactlyTheInstrumentsFound) {
    Open({1, 3, 99, 150, 247});
    // The search window runs on its own timer to the last address; the test steps it over the
    // addresses before the last few instead of waiting a tick for each.
    test::OnNextModal<CInstrumentSearchDialog>([](CInstrumentSearchDialog* search) {
        while (search->Search().Address() < kLastAddress - 2)
            search->Tick();
    });
    ClickSearch();
    EXPECT_EQ(FoundShown(), "2");
    // Addresses 1, 99, 150 and 247 lose their ticks; a full search replaces the ticks rather than
    // adding to them.
    EXPECT_EQ(Ticked(), (std::set<int>{3, 17}));
    ClickOk();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(SelectedRecords(), (std::set<int>{3, 17}));
    EXPECT_TRUE(prompter.Prompts().empty());
}

// A search kept to addresses 10-20 asks only those, ticks 17 but not 3, and leaves the ticks
// outside the range as they were.
TEST_F(InstrToViewSheetTest, RangeSearchAsksAndTicksOnlyInsideTheRange) {
    Open({1, 99});
    ShowPage(3);
    FindControl<QSpinBox>(sheet.SearchPage(), ctl::kSearchLast)->setValue(20);
    FindControl<QSpinBox>(sheet.SearchPage(), ctl::kSearchFirst)->setValue(10);
    ClickSearch();
    EXPECT_EQ(FoundShown(), "1");
    // 1 and 99 lie outside 10-20 and keep their ticks. 3 is outside too, so it is not ticked
    // although an instrument answers there.
    EXPECT_EQ(Ticked(), (std::set<int>{1, 17, 99}));
    std::set<int> asked;
    for (const auto& exchange : line.Exchanges())
        asked.insert(exchange.request[0]);
    EXPECT_EQ(*asked.begin(), 10);
    EXPECT_EQ(*asked.rbegin(), 20);
    // 20 - 10 + 1 = 11, so every address in the range was asked and none outside it.
    EXPECT_EQ(asked.size(), 11U);
    EXPECT_EQ(sheet.Selection().searchFirst, 10);
    EXPECT_EQ(sheet.Selection().searchLast, 20);
    ClickOk();
}

TEST_F(InstrToViewSheetTest, SearchAsksEveryAddressOnceButRetriesTheFirst) {
    // The dialog is built directly rather than through the sheet, so Tick drives every step and no
    // timer is waited on.
    CInstrumentSearchDialog search(comm);
    auto* field = FindControl<QLineEdit>(&search, 1158);
    EXPECT_EQ(field->text(), "1");
    do {
        search.Tick();
    } while (!search.Search().Done());
    EXPECT_EQ(field->text(), "247");
    EXPECT_EQ(FindControl<QLineEdit>(&search, 1010)->text(), "2");
    EXPECT_EQ(search.result(), QDialog::Accepted);
    // Address 1: 7 attempts; every other silent address one; 3 and 17 answer at once.
    ASSERT_EQ(line.Exchanges().size(), 7U + 246U);
    std::vector<int> asked;
    for (const auto& exchange : line.Exchanges())
        asked.push_back(exchange.request[0]);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 1), 7);
    // Sorted order means the retries of address 1 all come before address 2 is asked.
    EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(InstrToViewSheetTest, CancelledSearchKeepsTheTicksAndCountsNothing) {
    Open({1, 150});
    test::OnNextModal<CInstrumentSearchDialog>([](CInstrumentSearchDialog* search) {
        while (search->Search().NumberFound() < 2)
            search->Tick();
        // Button 2 of the search dialog cancels it, so the two instruments found are discarded.
        QTest::mouseClick(FindControl<QPushButton>(search, 2), Qt::LeftButton);
    });
    ClickSearch();
    EXPECT_EQ(FoundShown(), "0");
    EXPECT_EQ(Ticked(), (std::set<int>{1, 150}));
}

TEST_F(InstrToViewSheetTest, StoppedSearchKeepsWhatWasFoundSoFar) {
    // A third instrument at 60 lies beyond the point where the search is stopped.
    Place("zun3", 60);
    Open({1, 40, 60, 201});
    test::OnNextModal<CInstrumentSearchDialog>([](CInstrumentSearchDialog* search) {
        // Stepping continues until the address has passed 50, so 60 is never asked.
        while (search->Search().Address() <= 50)
            search->Tick();
        // Button 1 stops the search and keeps its findings.
        QTest::mouseClick(FindControl<QPushButton>(search, 1), Qt::LeftButton);
    });
    ClickSearch();
    EXPECT_EQ(FoundShown(), "2");
    // 60 and 201 lose their ticks even though the search never reached them; a stopped search
    // still replaces every tick.
    EXPECT_EQ(Ticked(), (std::set<int>{3, 17}));
    ClickOk();
    EXPECT_EQ(SelectedRecords(), (std::set<int>{3, 17}));
}

TEST_F(InstrToViewSheetTest, TicksOnThePageShowingWhenOkIsPressedCount) {
    Open({1, 150});
    // Tick 5 is made on page 0 and still counts after page 1 is shown, so leaving a page keeps its
    // changes.
    Box(5)->setChecked(true); // page 1, then left for page 2
    ShowPage(1);
    Box(120)->setChecked(true);
    Box(150)->setChecked(false);
    ClickOk();
    // 150 is gone and 120 is added by changes on page 1, which is still showing when OK is
    // pressed.
    EXPECT_EQ(SelectedRecords(), (std::set<int>{1, 5, 120}));
}

TEST_F(InstrToViewSheetTest, CancelLeavesTheRecordsAsTheyCame) {
    Open({1});
    Box(2)->setChecked(true);
    // Changing page after ticking 2 does not matter; Cancel still leaves only 1 selected.
    ShowPage(2);
    QTest::mouseClick(FindControl<QPushButton>(&sheet, 2), Qt::LeftButton);
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_EQ(SelectedRecords(), (std::set<int>{1}));
}

} // namespace
} // namespace pondix

// The integrity of every family's set-up tables and pages, one family per parameter: the texts the
// descriptor tables name exist, the page rows name slots the model holds and agree with what those
// slots are, the controls of a page are distinct, and every described normal slot is shown
// somewhere (or is one the family hides on purpose).
#include "resources/string_table.h"
#include "setup/miv_setup.h"
#include "setup/miv_setup_pages.h"
#include "setup/orv_setup.h"
#include "setup/orv_setup_pages.h"
#include "setup/zun_setup.h"
#include "setup/zun_setup_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace pondix {
namespace {

// One test parameter per family; the family and its pages come through function pointers, so each
// test fetches the tables only when it runs, and hiddenSlots lists the described slots that
// EveryDescribedNormalSlotIsOnAPageOrHidden lets no page show.
struct FamilyTables {
    const char* name;
    const SetUpFamily& (*family)();
    std::span<const SetUpPageDef> (*pages)();
    // Described normal slots that no page shows.
    std::vector<int> hiddenSlots;
};

// GoogleTest calls this PrintTo to show a parameter, so a failing case names its family instead of
// dumping the struct's bytes.
void PrintTo(const FamilyTables& tables, std::ostream* os) {
    *os << tables.name;
}

class SetUpTables : public ::testing::TestWithParam<FamilyTables> {
protected:
    const SetUpFamily& Family() const { return GetParam().family(); }
    std::span<const SetUpPageDef> Pages() const { return GetParam().pages(); }

    // A unit code is a text, or one of the family's markers.
    bool IsUnit(std::int32_t code) const {
        const SetUpFamily& f = Family();
        // A code is a unit if it names an existing text or is the displayed-unit or no-unit
        // marker; otherwise it must match the unit code of one of the family's dependent units.
        if (HasString(code) || code == f.displayedUnitCode || code == f.noUnitCode)
            return true;
        return std::any_of(f.dependentUnits.begin(), f.dependentUnits.end(),
                           [code](const DependentUnit& u) { return u.unitCode == code; });
    }
    // Checks a descriptor table that must hold one row per slot plus a closing row, so a slotCount
    // of 40 needs 41 rows; the size ASSERT ends the helper before any row outside the table is
    // read.
    void CheckRows(std::span<const SetUpParamDescr> table, int slotCount, const char* group) const {
        ASSERT_EQ(table.size(), static_cast<std::size_t>(slotCount) + 1) << group;
        for (int slot = 0; slot < slotCount; ++slot) {
            SCOPED_TRACE(std::string(group) + " slot " + std::to_string(slot));
            const SetUpParamDescr& row = table[static_cast<std::size_t>(slot)];
            // A label id of 0 means the row has no label, so only non-zero ids must name a text.
            if (row.labelId != 0) {
                EXPECT_TRUE(HasString(row.labelId)) << row.labelId;
            }
            if (row.kind == kKindChoice) {
                EXPECT_LE(row.firstChoiceId, row.lastChoiceId);
                // The choice texts run from firstChoiceId to lastChoiceId inclusive, so equal ids
                // mean one choice and each id in between must exist.
                for (int id = row.firstChoiceId; id <= row.lastChoiceId; ++id)
                    EXPECT_TRUE(HasString(id)) << id;
            }
            EXPECT_TRUE(IsUnit(row.unitCode)) << row.unitCode;
        }
        // The closing row past the last slot must be unused and carry unit code 0.
        const SetUpParamDescr& end = table.back();
        EXPECT_EQ(end.kind, kKindUnused) << group << " end row";
        EXPECT_EQ(end.unitCode, 0) << group << " end row";
    }
};

TEST_P(SetUpTables, EveryTextTheTablesNameExists) {
    const SetUpFamily& f = Family();
    CheckRows(f.table, f.slotCount, "value");
    // Families without batch slots have no batch table to check.
    if (f.batchSlotCount > 0)
        CheckRows(f.batchTable, f.batchSlotCount, "batch");
}

// The special slots hold the instrument's own parameters, the slots between the described ones
// and the specials none.
TEST_P(SetUpTables, DescribedSlotsComeFirstThenUnusedThenSpecial) {
    const SetUpFamily& f = Family();
    const auto kindAt = [&f](int slot) { return f.table[static_cast<std::size_t>(slot)].kind; };
    int slot = 0;
    // Counts the leading described slots, stopping at the first unused one or at the special
    // slots; for example, if maxNormalCount were 46 and firstSpecialSlot 60, slots 0-45 must be
    // described, 46-59 unused and 60 up to slotCount special.
    while (slot < f.firstSpecialSlot && kindAt(slot) != kKindUnused)
        ++slot;
    EXPECT_EQ(slot, f.maxNormalCount) << "described slots";
    for (; slot < f.firstSpecialSlot; ++slot)
        EXPECT_EQ(kindAt(slot), kKindUnused) << slot;
    for (; slot < f.slotCount; ++slot)
        EXPECT_EQ(kindAt(slot), kKindSpecial) << slot;
}

TEST_P(SetUpTables, PageRowsNameSlotsOfTheirGroupAsTheTableDescribesThem) {
    const SetUpFamily& f = Family();
    for (const SetUpPageDef& page : Pages()) {
        for (std::size_t r = 0; r < page.rows.size(); ++r) {
            const PageRow& row = page.rows[r];
            SCOPED_TRACE(std::string(page.className) + " row " + std::to_string(r));
            // A row with slot -1 shows no slot, yet it must still belong to the Value group.
            if (row.slot == -1) {
                EXPECT_EQ(row.group, SlotGroup::Value);
                continue;
            }
            // The slot bound depends on the row's group; the ASSERT_LT below stops the row before
            // the table is indexed with a slot out of range.
            const int count = row.group == SlotGroup::Batch    ? f.batchSlotCount
                              : row.group == SlotGroup::String ? f.stringSlotCount
                                                               : f.slotCount;
            EXPECT_GE(row.slot, 0);
            ASSERT_LT(row.slot, count);
            // Only Value slots below the specials have a table row to compare with, so batch,
            // string and special rows end their check here.
            if (row.group != SlotGroup::Value || row.slot >= f.firstSpecialSlot)
                continue;
            // A choice entry offers the slot's choice texts; a number entry types its value.
            const std::int32_t kind = f.table[static_cast<std::size_t>(row.slot)].kind;
            EXPECT_NE(kind, kKindUnused) << "slot " << row.slot;
            if (row.entry == RowEntry::Choice) {
                EXPECT_EQ(kind, kKindChoice) << "slot " << row.slot;
            }
            if (row.entry == RowEntry::Number || row.entry == RowEntry::Code) {
                EXPECT_NE(kind, kKindChoice) << "slot " << row.slot;
            }
        }
    }
}

TEST_P(SetUpTables, ControlIdsAreDistinctWithinAPage) {
    for (const SetUpPageDef& page : Pages()) {
        // A multiset keeps duplicates, so any id counted more than once is a control two rows or
        // the calibration info share; id 0 means no control and is left out.
        std::multiset<int> ids;
        for (const PageRow& row : page.rows) {
            for (const int id : {row.labelId, row.valueId, row.unitId, row.buttonId}) {
                if (id != 0)
                    ids.insert(id);
            }
        }
        if (page.calibration != nullptr && page.calibration->infoControlId != 0)
            ids.insert(page.calibration->infoControlId);
        for (const int id : ids)
            EXPECT_EQ(ids.count(id), 1U) << page.className << " control " << id;
    }
}

TEST_P(SetUpTables, EveryDescribedNormalSlotIsOnAPageOrHidden) {
    const SetUpFamily& f = Family();
    // Collects every Value slot a row shows and every slot a calibration cell shows, for each
    // calibration method; a row's slot of -1 lands here too but is never looked up, since the loop
    // below starts at 0.
    std::set<int> shown;
    for (const SetUpPageDef& page : Pages()) {
        for (const PageRow& row : page.rows) {
            if (row.group == SlotGroup::Value)
                shown.insert(row.slot);
        }
        if (page.calibration != nullptr) {
            for (const auto& method : page.calibration->cells) {
                for (const CalibrationCell& cell : method)
                    shown.insert(cell.slot);
            }
        }
    }
    const std::set<int> hidden(GetParam().hiddenSlots.begin(), GetParam().hiddenSlots.end());
    for (int slot = 0; slot < f.firstSpecialSlot; ++slot) {
        if (f.table[static_cast<std::size_t>(slot)].kind == kKindUnused)
            continue;
        // Each described slot must be shown or listed hidden, and the second check rejects a slot
        // that is both.
        EXPECT_TRUE(shown.count(slot) == 1 || hidden.count(slot) == 1) << "slot " << slot;
        EXPECT_FALSE(shown.count(slot) == 1 && hidden.count(slot) == 1)
            << "slot " << slot << " is listed hidden but a page shows it";
    }
}

INSTANTIATE_TEST_SUITE_P(Families, SetUpTables,
                         ::testing::Values(FamilyTables{"Orv", OrvSetUpFamily, OrvSetUpPages, {}},
                                           FamilyTables{"Zun", ZunSetUpFamily, ZunSetUpPages, {}},
                                           FamilyTables{"Miv", MivSetUpFamily, MivSetUpPages, {}}),
                         [](const ::testing::TestParamInfo<FamilyTables>& family) {
                             // Names each instantiation after its family, so a test reads as, for
                             // example, Families/SetUpTables.EveryTextTheTablesNameExists/Orv.
                             return std::string(family.param.name);
                         });

} // namespace
} // namespace pondix

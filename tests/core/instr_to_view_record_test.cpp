/*
 * Tests the per-address view record: its defaults, what Reset keeps, and how the selection is
 * loaded from and stored to settings. It also tests the type-to-image and value-column mapping and
 * OverlaySettings, which reads through to the user's settings while keeping its own writes.
 */
#include "app/overlay_settings.h"
#include "instrument/instr_to_view_record.h"
#include "instrument/instrument_types.h"
#include "memory_settings.h"

#include <gtest/gtest.h>

namespace pondix {
namespace {

// A fresh record counts as unanswered with skipCount 0. Reset also marks it unanswered and clears
// type and value, but sets skipCount to kSkipLimit and keeps the selection.
TEST(InstrToView, ConstructionAndReset) {
    CInstrToView record;
    EXPECT_EQ(record.valueShown, 0);
    EXPECT_EQ(record.selected, 0);
    EXPECT_EQ(record.typeIndex, 0);
    EXPECT_EQ(record.noAnswer, 1);
    EXPECT_EQ(record.skipCount, 0);

    record = {};
    record.selected = 1;
    record.valueShown = 1;
    record.typeIndex = kTypeMiv3;
    record.noAnswer = 0;
    record.skipCount = 3;
    record.Reset();
    EXPECT_EQ(record.selected, 1) << "a reset keeps the selection";
    EXPECT_EQ(record.valueShown, 0);
    EXPECT_EQ(record.typeIndex, 0);
    EXPECT_EQ(record.noAnswer, 1);
    EXPECT_EQ(record.skipCount, kSkipLimit);
}

// With nothing stored, only address 1 is selected, and every address from kFirstAddress to
// kLastAddress gets skipCount kSkipLimit. Loading writes no default back.
TEST(InstrToViewSelection, FirstRunSelectsAddressOneOnly) {
    test::MemorySettings settings;
    InstrRecords records{};
    LoadSelection(settings, records);
    for (int address = kFirstAddress; address <= kLastAddress; ++address) {
        EXPECT_EQ(records[static_cast<std::size_t>(address)].selected, address == 1 ? 1 : 0)
            << address;
        EXPECT_EQ(records[static_cast<std::size_t>(address)].skipCount, kSkipLimit);
    }
    EXPECT_TRUE(settings.Values().empty()) << "loading writes nothing";
}

// A stored 1 selects, and any other stored value deselects, so a stored 0 overrides address 1's
// first-run default. Storing writes one key per address from 1 to 247 and none outside that range.
TEST(InstrToViewSelection, StoredValuesWinAndOnlyOneSelects) {
    test::MemorySettings settings;
    settings.SetInt(kInstrToViewSection, "1", 0);
    settings.SetInt(kInstrToViewSection, "7", 1);
    settings.SetInt(kInstrToViewSection, "8", 2); // anything but 1 is "not selected"
    settings.SetInt(kInstrToViewSection, "247", 1);
    InstrRecords records{};
    LoadSelection(settings, records);
    EXPECT_EQ(records[1].selected, 0);
    EXPECT_EQ(records[7].selected, 1);
    EXPECT_EQ(records[8].selected, 0);
    EXPECT_EQ(records[247].selected, 1);

    records[8].selected = 1;
    records[247].selected = 0;
    test::MemorySettings stored;
    StoreSelection(stored, records);
    EXPECT_EQ(stored.Values().size(), 247U) << "every address is written";
    EXPECT_EQ(stored.GetInt(kInstrToViewSection, "1", -1), 0);
    EXPECT_EQ(stored.GetInt(kInstrToViewSection, "7", -1), 1);
    EXPECT_EQ(stored.GetInt(kInstrToViewSection, "8", -1), 1);
    EXPECT_EQ(stored.GetInt(kInstrToViewSection, "247", -1), 0);
    EXPECT_FALSE(stored.Contains(kInstrToViewSection, "0"));
    EXPECT_FALSE(stored.Contains(kInstrToViewSection, "248"));
}

// Known types get their own image and a value column, and kTypeUnknown gets kImageNone. Any other
// index, including 4, 9, 12 and -1, gets kImageOther and no value.
TEST(InstrToView, ImageAndValueColumnByTypeIndex) {
    const struct {
        int typeIndex;
        int image;
        bool value;
    } cases[] = {
        {kTypeUnknown, kImageNone, false}, {kTypeOrv3, kImageOrv, true},
        {kTypeOrv5P, kImageOrv, true},     {kTypeMiv3, kImageMiv, true},
        {kTypePel3, kImagePel, true},      {kTypeZun3, kImageZun, true},
        {4, kImageOther, false},           {9, kImageOther, false},
        {12, kImageOther, false},          {-1, kImageOther, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ListImageOf(c.typeIndex), c.image) << c.typeIndex;
        EXPECT_EQ(ShowsValue(c.typeIndex), c.value) << c.typeIndex;
    }
}

// Reads fall through to the user settings until the overlay holds the key. An int written to the
// overlay reads back as text, and text that is no number yields the default.
TEST(OverlaySettings, ReadsThroughAndKeepsWritesToItself) {
    test::MemorySettings user;
    user.SetInt("Comm Param", "Baud", 19200);
    user.SetText("Comm Param", "Com Port", "/dev/ttyUSB0");
    OverlaySettings overlay(user);

    EXPECT_EQ(overlay.GetInt("Comm Param", "Baud", 9600), 19200);
    EXPECT_EQ(overlay.GetText("Comm Param", "Com Port", ""), "/dev/ttyUSB0");
    EXPECT_EQ(overlay.GetInt("Comm Param", "Additional rec. timeout", 5), 5);
    EXPECT_TRUE(overlay.Contains("Comm Param", "Baud"));
    EXPECT_FALSE(overlay.Contains("Comm Param", "Parity"));

    overlay.SetInt("Comm Param", "Baud", 115200);
    overlay.SetText("Comm Param", "Com Port", "/dev/pts/7");
    overlay.SetText("Comm Param", "Parity", "E");
    overlay.SetInt("Instr to view", "10", 1);
    EXPECT_EQ(overlay.GetInt("Comm Param", "Baud", 9600), 115200);
    EXPECT_EQ(overlay.GetText("Comm Param", "Baud", ""), "115200");
    EXPECT_EQ(overlay.GetText("Comm Param", "Com Port", ""), "/dev/pts/7");
    EXPECT_EQ(overlay.GetInt("Comm Param", "Com Port", -1), -1) << "a path is no number";
    EXPECT_TRUE(overlay.Contains("Comm Param", "Parity"));
    EXPECT_EQ(overlay.GetInt("Instr to view", "10", 0), 1);

    // The user's own settings are exactly as before.
    EXPECT_EQ(user.Values().size(), 2U);
    EXPECT_EQ(user.GetInt("Comm Param", "Baud", 0), 19200);
    EXPECT_EQ(user.GetText("Comm Param", "Com Port", ""), "/dev/ttyUSB0");
}

} // namespace
} // namespace pondix

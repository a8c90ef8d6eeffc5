/*
 * Checks the lookups that turn type codes, states, status codes and command error numbers into
 * indexes and texts. It also covers the numbered fallbacks for values without an entry, including
 * values past both ends of the tables.
 */
#include "instrument/instrument_types.h"
#include "resources/string_table.h"

#include <gtest/gtest.h>

namespace pondix {
namespace {

// Each row ties a type code to its index and name. Codes without a known type, such as 2005 and 0,
// map to index 0 and the placeholder name.
TEST(InstrumentTypes, CodesIndexesAndNames) {
    const struct {
        std::uint16_t code;
        int index;
        const char* name;
    } cases[] = {
        {2001, 1, "ORV 3"},   {2002, 2, "PEL 3"},  {2003, 3, "MIV 3"},
        {2006, 4, "HOLM 3"},  {2011, 9, "UXA 3"},  {2004, 10, "ZUN 3"},
        {5003, 11, "ORV 5P"}, {2005, 0, "??????"}, {0, 0, "??????"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypeIndex(c.code), c.index) << c.code;
        EXPECT_EQ(TypeName(c.index), c.name) << c.code;
        // TypeCode is checked only for known indexes, since index 0 stands for several codes.
        if (c.index != 0) {
            EXPECT_EQ(TypeCode(c.index), c.code);
        }
    }
    // Indexes above the table and below zero both give the placeholder.
    EXPECT_EQ(TypeName(12), "??????");
    EXPECT_EQ(TypeName(-1), "??????");
    // Index 11, the ORV 5P, falls in the ORV family like the ORV 3.
    EXPECT_EQ(FamilyOf(11), Family::Orv);
    EXPECT_EQ(FamilyOf(7), Family::IoModule);
}

TEST(InstrumentTypes, StateTexts) {
    EXPECT_EQ(StateText(0), "Starting up state");
    EXPECT_EQ(StateText(9), "Warming up state");
    EXPECT_EQ(StateText(99), "Boot state");
    // A state without its own text gets a numbered fallback, up to the largest 16-bit value.
    EXPECT_EQ(StateText(12), "Instrument state no. 12)!");
    EXPECT_EQ(StateText(65535), "Instrument state no. 65535)!");
}

TEST(InstrumentTypes, StatusTexts) {
    EXPECT_EQ(StatusText(0), "No errors");
    EXPECT_EQ(StatusText(19), "Calibration resistor connected (Err. 019)");
    // Status codes 83 to 85 share one text.
    EXPECT_EQ(StatusText(84), "Invalid factory calibration (Err. 083-085)");
    EXPECT_EQ(StatusText(85), "Invalid factory calibration (Err. 083-085)");
    EXPECT_EQ(StatusText(97), "RAM memory error (Err.  097)");
    // Status codes without their own text, between and above the listed ones, get the numbered
    // fallback.
    EXPECT_EQ(StatusText(2), "Instrument error (Err. 2)!");
    EXPECT_EQ(StatusText(87), "Instrument error (Err. 87)!");
    EXPECT_EQ(StatusText(130), "Instrument error (Err. 130)!");
}

TEST(InstrumentTypes, CommandErrorTexts) {
    EXPECT_EQ(CommandErrorText(0), "No command error (Err. 0)");
    EXPECT_EQ(CommandErrorText(100),
              "Instrument in wrong state (command can not be performed, err 100)");
    EXPECT_EQ(CommandErrorText(106), "Choice not available (Err. 106)");
    EXPECT_EQ(CommandErrorText(120), "Unstable weight (Err. 120)");
    EXPECT_EQ(CommandErrorText(176),
              "In-/Output used in activity 6 not defined as \"Batch activity\" (Err. 176)");
    // These texts start with string 10491 before their own wording.
    EXPECT_EQ(CommandErrorText(179), LoadString(10491) + "bandwidth mismatch (Err. 179)");
    EXPECT_EQ(CommandErrorText(199),
              LoadString(10491) + "serial port COM3 and COM4 on same I/O unit (Err. 199)");
    EXPECT_EQ(CommandErrorText(168), "Command error (Err. 168)!");
    EXPECT_EQ(CommandErrorText(177), "Command error (Err. 177)!");
    EXPECT_EQ(CommandErrorText(107), "Command error (Err. 107)!");
    // 41234 is built from two table strings and the number, while 41799 falls back to the plain
    // numbered text.
    EXPECT_EQ(CommandErrorText(41234), LoadString(10491) + LoadString(10490) + " 41234");
    EXPECT_EQ(CommandErrorText(41799), "Command error (Err. 41799)!");
}

TEST(InstrumentTypes, SaveWarningNamesTheWarning) {
    EXPECT_EQ(SaveWarningText(168),
              LoadString(10695) + " " + LoadString(10368) + " " + LoadString(10696));
    // The save warning carries the text of the warning it names.
    EXPECT_NE(SaveWarningText(177).find(LoadString(10377)), std::string::npos);
    // An unknown number carries the generic command error text.
    EXPECT_NE(SaveWarningText(5).find("Command error (Err. 5)!"), std::string::npos);
}

} // namespace
} // namespace pondix

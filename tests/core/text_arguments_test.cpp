/*
 * Tests FillArguments, which puts each argument in place of its numbered marker, and the port
 * texts the string table gives with their arguments filled in.
 */
#include "comm/port_access.h"
#include "comm/text_arguments.h"
#include "resources/string_table.h"

#include <gtest/gtest.h>

namespace pondix {
namespace {

TEST(TextArguments, FillsNumberedPlacesInAnyOrder) {
    const struct {
        const char* text;
        const char* filled;
    } cases[] = {
        {"%1 owns %2", "dialout owns /dev/ttyS0"},
        {"%2 is owned by %1, again %1", "/dev/ttyS0 is owned by dialout, again dialout"},
        {"no places", "no places"},
        {"%3 has no argument", "%3 has no argument"},
        {"100% and %", "100% and %"},
        {"%%1", "%dialout"},
        {"%0 %10", "%0 dialout0"},
    };
    // As the cases show, a marker without an argument, %0 and a lone % all stay as written. %10 is
    // read as %1 followed by 0, and %%1 keeps one percent sign before the argument.
    for (const auto& c : cases)
        EXPECT_EQ(FillArguments(c.text, {"dialout", "/dev/ttyS0"}), c.filled) << c.text;
    // An argument's own place markers stay as they are.
    EXPECT_EQ(FillArguments("%1 %2", {"%2", "x"}), "%2 x");
}

TEST(TextArguments, PortTextsComeFromTheTable) {
    EXPECT_EQ(LoadString(60000), "No serial port is chosen in the communication parameters.");
    EXPECT_EQ(LoadStringWith(60005, {"ann", "dialout", "/dev/ttyUSB0"}),
              "Your user \"ann\" needs membership of the group \"dialout\" that owns "
              "/dev/ttyUSB0, for example: sudo usermod -aG dialout ann, then log out and in "
              "again.");
#if defined(__unix__) || defined(__APPLE__)
    const std::string missing = "/dev/pondix-no-such-device";
    // On Unix-like systems, a path that does not exist gives text 60001 with the path as its only
    // argument.
    EXPECT_EQ(PortPermissionAdvice(missing), LoadStringWith(60001, {missing}));
#endif
}

} // namespace
} // namespace pondix

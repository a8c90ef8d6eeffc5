/*
 * Checks that the string table returns each entry of two tab-separated data files exactly, keeps
 * some system texts word for word with their line breaks, and gives nothing for unknown ids.
 * CheckFile reads each data line, unescapes its text column and compares the result with
 * LoadString. The first test then requires that at least one line was checked across both files.
 */
#include "resources/string_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace pondix {
namespace {

// Turns a backslash followed by n, r or t into that control character. Any other escaped character
// stands for itself, so "a\\b" gives "a\b". A backslash at the very end is kept as it is.
std::string Unescape(const std::string& raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            const char c = raw[++i];
            out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
        } else {
            out += raw[i];
        }
    }
    return out;
}

// Every id of the data files resolves to its exact text.
void CheckFile(const std::string& path, int& checked) {
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::string line;
    while (std::getline(in, line)) {
        // Skips blank lines, comment lines and the header row; rfind at position 0 tests for a
        // prefix.
        if (line.empty() || line[0] == '#' || line.rfind("id\t", 0) == 0)
            continue;
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        // A non-numeric id makes stoi throw, which fails the test.
        const int id = std::stoi(line.substr(0, tab));
        EXPECT_TRUE(HasString(id)) << id;
        EXPECT_EQ(LoadString(id), Unescape(line.substr(tab + 1))) << id;
        ++checked;
    }
}

TEST(StringTable, EveryIdOfTheDataResolvesToItsText) {
    int checked = 0;
    CheckFile(PONDIX_SOURCE_DIR "/src/resources/strings.tsv", checked);
    CheckFile(PONDIX_SOURCE_DIR "/src/resources/strings-supplement.tsv", checked);
    // Stops the test from passing when the files hold only comments.
    EXPECT_GT(checked, 0);
}

TEST(StringTable, KeepsTheSystemsWordsAndLineBreaks) {
    EXPECT_EQ(LoadString(10001), "Transsmitt error");
    EXPECT_EQ(LoadString(10003), "No responce from slave");
    EXPECT_EQ(LoadString(10491), "Exit set-up/restore not allowed,\n ");
    EXPECT_EQ(LoadString(128), "Pondix\n\nPondi\n\n\nPondix.Document\nPondi Document");
    EXPECT_EQ(LoadString(10371),
              "In-/Output used in activity 1 not defined as \"Batch activity\" (Err. 171)");
}

TEST(StringTable, UnknownIdIsEmpty) {
    EXPECT_FALSE(HasString(-1));
    EXPECT_EQ(LoadString(999999), "");
}

} // namespace
} // namespace pondix

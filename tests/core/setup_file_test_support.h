/*
 * Builds set-up files for tests as editable text sections and writes them, byte for byte, into a
 * temporary directory that a TempDir creates and later removes. A test takes a SetUpFileText from
 * OrvFile or MivFile and may edit, remove or leave sections unclosed. It then turns the sections
 * into CRLF text with Build and stores that text with WriteBytes at a path from TempDir::File.
 * ReadBytes reads any file back whole for comparison. The TempDir must outlive every path taken
 * from it, because its destructor deletes the folder and everything in it.
 */
#pragma once
// Set-up files for tests, written to a temporary folder as raw bytes, independently of the
// program's own writer.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pondix::test {

// Owns one uniquely named directory under the system temporary path for the object's lifetime.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer;
        // a std::string's data() is writable, and the result stays in pattern.
        std::string pattern = (std::filesystem::temp_directory_path() / "pondix-XXXXXX").string();
        // Throwing here keeps a test from going on to write into a folder that was never made.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        // The error_code overload keeps the destructor from throwing when removal fails; a
        // leftover folder is tolerated.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Copying is deleted because a copy's destructor would remove the folder while the original
    // still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Only joins the name to the folder; the file is not created or checked.
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    // trunc replaces any earlier content at the path completely, and binary mode keeps the \r\n
    // line ends from Build unchanged.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // istreambuf_iterator copies every byte, whitespace included; a file that cannot be opened
    // yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A value line as the program writes it: register, value, label, value text, blank, unit.
inline std::string ValueLine(int reg, const std::string& value, const std::string& label,
                             const std::string& text, const std::string& unit = "") {
    // The space before the unit is always written, so a unitless line ends in a space;
    // ValueLine(41000, "2.000000", "Decimals:", "2") gives "41000\t2.000000\tDecimals:\t2 ".
    return std::to_string(reg) + "\t" + value + "\t" + label + "\t" + text + " " + unit;
}

// The sections of a set-up file in the order they are written; each can be changed, dropped or
// left unclosed before the file is built.
struct SetUpFileText {
    // A header is stored with its brackets, as in "[SET_UP]"; closed decides whether Build appends
    // an [End] line after the section's lines.
    struct Section {
        std::string header;
        std::vector<std::string> lines;
        bool closed = true;
    };
    std::vector<Section> sections;

    // Matches the whole bracketed header and returns the first such section, or nullptr when none
    // exists.
    Section* Find(const std::string& name) {
        for (auto& s : sections)
            if (s.header == "[" + name + "]")
                return &s;
        return nullptr;
    }
    // Dereferences Find without a check, so the named section must exist.
    std::vector<std::string>& Lines(const std::string& name) { return Find(name)->lines; }
    void Remove(const std::string& name) {
        // Drops every section whose header matches, not only the first.
        std::erase_if(sections, [&](const Section& s) { return s.header == "[" + name + "]"; });
    }
    std::string Build() const {
        std::string text;
        for (const auto& s : sections) {
            // Each header and line ends in CRLF, so {"[FILE_ID]", {"x"}} closed gives
            // "[FILE_ID]\r\nx\r\n[End]\r\n"; an unclosed one omits the last line.
            text += s.header + "\r\n";
            for (const auto& line : s.lines)
                text += line + "\r\n";
            if (s.closed)
                text += "[End]\r\n";
        }
        return text;
    }
};

inline std::vector<std::string> IdentLines(const std::string& typeCode, const std::string& typeName,
                                           bool withBatchAndString) {
    std::vector<std::string> lines{
        ValueLine(40200, typeCode, "Instrument type:", typeName),
        ValueLine(40202, "3.000000", "Program number:", "3"),
        ValueLine(40204, "12.000000", "Program version:", "12"),
        ValueLine(40208, "1234567.000000", "Serial number:", "123-4567"),
    };
    // The five batch, string and option registers make fifteen identification lines instead of
    // ten.
    if (withBatchAndString) {
        lines.push_back(ValueLine(40370, "5.000000", "Enabled software options:", "5"));
        lines.push_back(ValueLine(40372, "41500.000000", "First batch set-up reg:", "41500"));
        lines.push_back(ValueLine(40374, "2.000000", "Number of batch set-up:", "2"));
        lines.push_back(ValueLine(40376, "44600.000000", "First string set-up reg:", "44600"));
        lines.push_back(ValueLine(40378, "2.000000", "Number of string set-up:", "2"));
    }
    lines.push_back(ValueLine(40380, "41000.000000", "First normal set-up reg:", "41000"));
    lines.push_back(ValueLine(40382, "3.000000", "Number of normal set-up:", "3"));
    lines.push_back(ValueLine(40384, "41200.000000", "First special set-up reg:", "41200"));
    lines.push_back(ValueLine(40386, "0.000000", "Number of special set-up:", "0"));
    lines.push_back(ValueLine(40394, "7.000000", "Set-up version:", "7"));
    lines.push_back(ValueLine(40396, "2.000000", "Set-up data version:", "2"));
    return lines;
}

// An ORV 3 file with the ten identification registers an ORV file needs.
inline SetUpFileText OrvFile() {
    SetUpFileText f;
    f.sections = {
        {"[FILE_ID]", {"2009-03-02  14:05:09"}},
        {"[INSTR_ID]", IdentLines("2001.000000", "ORV 3", false)},
        {"[USER_INFO]", {"Tank 1", "Line 2", "", "", "", "", "", ""}},
        {"[SET_UP]",
         {ValueLine(41000, "2.000000", "Decimals:", "2"),
          ValueLine(41002, "1500.000000", "Capacity:", "1500.00", "kg"),
          ValueLine(41004, "0.500000", "Filter time:", "0.50", "s")}},
        {"[FILE_OK]", {"2009-03-02  14:05:12"}},
    };
    return f;
}

// A MIV 3 file with all fifteen identification registers and two text parameters.
inline SetUpFileText MivFile() {
    SetUpFileText f;
    f.sections = {
        {"[FILE_ID]", {"2009-03-02  14:05:09"}},
        {"[INSTR_ID]", IdentLines("2003.000000", "MIV 3", true)},
        {"[USER_INFO]", {"Batcher", "", "", "", "", "", "", ""}},
        {"[SET_UP]",
         {ValueLine(41000, "1.000000", "Language:", "English"),
          ValueLine(41500, "25.000000", "Batch size:", "25.0", "kg")}},
        {"[STR_SET_UP]", {"44600\tMIXER A\tProduct name:\tMIXER A", "44606\t\tPrint header:\t"}},
        {"[FILE_OK]", {"2009-03-02  14:05:12"}},
    };
    return f;
}

} // namespace pondix::test

/*
 * Translates the instruments' numeric codes into program values and texts. The kTypes table,
 * indexed by type index, links each type code to its name string id and family. TypeIndex searches
 * the table by code, while the other type functions index it directly and return a neutral value
 * outside 1..11. The state, status and command error functions map code ranges onto string table
 * ids, falling back to a generic text with the number appended.
 */
#include "instrument/instrument_types.h"

#include "instrument/register_formats.h"
#include "instrument/registers.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <array>
#include <cstdio>

namespace pondix {
namespace {

struct TypeRow {
    std::uint16_t code;
    int nameId;
    Family family;
};
// Indexed by type index. Codes 2002 and 2003 are PEL (index 2) and MIV (index 3), while their names
// are the entries 202 and 201.
constexpr std::array<TypeRow, kTypeIndexCount> kTypes{{
    {0, 0, Family::None},
    {2001, 200, Family::Orv},
    {2002, 202, Family::Pel},
    {2003, 201, Family::Miv},
    {2006, 203, Family::IoModule},
    {2007, 204, Family::IoModule},
    {2008, 205, Family::IoModule},
    {2009, 206, Family::IoModule},
    {2010, 207, Family::IoModule},
    {2011, 208, Family::IoModule},
    {2004, 209, Family::Zun},
    {5003, 210, Family::Orv},
}};

// States 0-9 load kStateBaseId + state, e.g. state 2 loads 10202.
constexpr int kStateBaseId = 10200;
constexpr int kStateBootId = 10210;
constexpr int kStateOtherId = 10211;
constexpr int kStatusBaseId = 10250;
// Shares 10200 with the state texts; status 80-99 load ids 10280-10299.
constexpr int kStatusHighBaseId = 10200;           // codes 80-99
constexpr int kStatusFactoryCalibrationId = 10283; // codes 83-85
constexpr int kStatusOtherId = 10493;
constexpr int kCommandBaseId = 10200;
constexpr int kCommandNoErrorId = 10300;
constexpr int kExitNotAllowedId = 10491;
constexpr int kValueOutOfRangeId = 10490;
constexpr int kCommandOtherId = 10492;

// Fallback text: the loaded text, a blank, the number and ")!", e.g. number 42 gives the text
// followed by " 42)!".
std::string WithNumber(int textId, unsigned number) {
    return LoadString(textId) + " " + std::to_string(number) + ")!";
}

bool InRange(unsigned v, unsigned lo, unsigned hi) {
    return v >= lo && v <= hi;
}

} // namespace

// Starts at 1, so row 0 is never matched; any code missing from the table, 0 included, returns
// kTypeUnknown.
int TypeIndex(std::uint16_t typeCode) {
    for (int i = 1; i < kTypeIndexCount; ++i)
        if (kTypes[static_cast<std::size_t>(i)].code == typeCode)
            return i;
    return kTypeUnknown;
}

std::uint16_t TypeCode(int typeIndex) {
    return (typeIndex > 0 && typeIndex < kTypeIndexCount)
               ? kTypes[static_cast<std::size_t>(typeIndex)].code
               : 0;
}

std::string TypeName(int typeIndex) {
    if (typeIndex <= 0 || typeIndex >= kTypeIndexCount)
        return kUnknownName;
    return LoadString(kTypes[static_cast<std::size_t>(typeIndex)].nameId);
}

Family FamilyOf(int typeIndex) {
    if (typeIndex <= 0 || typeIndex >= kTypeIndexCount)
        return Family::None;
    return kTypes[static_cast<std::size_t>(typeIndex)].family;
}

std::string StateText(std::uint16_t state) {
    // Being unsigned, state 0..9 passes this test and loads 10200..10209; 99 is boot, and anything
    // else gets the generic text.
    if (state <= kStateWarmingUp)
        return LoadString(kStateBaseId + state);
    if (state == kStateBoot)
        return LoadString(kStateBootId);
    return WithNumber(kStateOtherId, state);
}

std::string StatusText(std::uint16_t status) {
    int id = 0;
    // Ranges are tried in order, so 83-85 share one text before 80-99 gives each code its own id,
    // e.g. status 5 loads 10255, 84 loads 10283 and 90 loads 10290. Ids missing from the string
    // table, and codes 25-79 or above 99, fall back to the generic text.
    if (status <= 24)
        id = kStatusBaseId + status;
    else if (InRange(status, 83, 85))
        id = kStatusFactoryCalibrationId;
    else if (InRange(status, 80, 99))
        id = kStatusHighBaseId + status;
    if (id != 0 && HasString(id))
        return LoadString(id);
    return WithNumber(kStatusOtherId, status);
}

std::string CommandErrorText(std::uint16_t code) {
    if (code == 0)
        return LoadString(kCommandNoErrorId);
    // Shifted by one: code 100 loads 10301, leaving 10300 to the no-error text.
    if (InRange(code, 100, 106))
        return LoadString(kCommandBaseId + 1 + code);
    // These ranges load 10200 + code, e.g. 125 loads 10325.
    if (InRange(code, 120, 127) || InRange(code, 130, 140) || InRange(code, 160, 167) ||
        InRange(code, 169, 176))
        return LoadString(kCommandBaseId + code);
    if (code == 179 || InRange(code, 187, 199))
        return LoadString(kExitNotAllowedId) + LoadString(kCommandBaseId + code);
    // The code is shown right-aligned in six characters after the exit-not-allowed and
    // out-of-range texts.
    if (InRange(code, reg::kSetUpValuesFirst, reg::kSetUpValuesLast)) {
        char number[16];
        std::snprintf(number, sizeof number, "%6d", static_cast<int>(code));
        return LoadString(kExitNotAllowedId) + LoadString(kValueOutOfRangeId) + number;
    }
    return WithNumber(kCommandOtherId, code);
}

// Codes 168 and 177 have their own warnings; any other gets the generic text followed by the code
// and ")!". The warning is framed by the start and end texts, separated by blanks.
std::string SaveWarningText(int code) {
    std::string warning;
    if (code == 168)
        warning = LoadString(str::kCalibrationNotFinished);
    else if (code == 177)
        warning = LoadString(str::kDerivationTimeChanged);
    else
        warning = LoadString(kCommandOtherId) + " " + std::to_string(code) + ")!";
    return LoadString(str::kSaveWarningStart) + " " + warning + " " +
           LoadString(str::kSaveWarningEnd);
}

} // namespace pondix

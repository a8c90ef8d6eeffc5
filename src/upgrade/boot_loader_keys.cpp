/*
 * Keeps the boot loader keys as settings text and turns them into words. Every function walks
 * kKeyRows, which ties each key to its settings name, its word count and its member of
 * BootLoaderKeys, so adding a key takes one row. Reading parses each setting; the demonstration
 * keys are written back as hexadecimal text.
 */
#include "upgrade/boot_loader_keys.h"

#include "comm/text_arguments.h"
#include "platform/settings_store.h"
#include "resources/string_ids.h"

#include <charconv>
#include <cstdio>
#include <sstream>

namespace pondix {
namespace {

struct KeyRow {
    BootLoaderKey key;
    const char* valueName;
    int words;
    // A member pointer, so one loop can read or fill any of the four vectors.
    std::vector<std::uint16_t> BootLoaderKeys::*member;
};
const KeyRow kKeyRows[] = {
    {BootLoaderKey::Initiation, "InitiationKey", 4, &BootLoaderKeys::initiation},
    {BootLoaderKey::Erase, "EraseKey", 3, &BootLoaderKeys::erase},
    {BootLoaderKey::Restart, "RestartKey", 4, &BootLoaderKeys::restart},
    {BootLoaderKey::DefaultSetUp, "DefaultSetupKey", 4, &BootLoaderKeys::defaultSetUp},
};

const KeyRow& RowOf(BootLoaderKey key) {
    for (const KeyRow& row : kKeyRows) {
        if (row.key == key)
            return row;
    }
    // A key missing from the table falls back to the first row.
    return kKeyRows[0];
}

// "BOOTLOAD", "ERASE!", "RESTART!" and "DEFAULT!" in ASCII, two letters a word.
const BootLoaderKeys kDemoKeys{
    {0x424F, 0x4F54, 0x4C4F, 0x4144},
    {0x4552, 0x4153, 0x4521},
    {0x5245, 0x5354, 0x4152, 0x5421},
    {0x4445, 0x4641, 0x554C, 0x5421},
};

// A word is hexadecimal only after "0x" or "0X" with at least one character following; otherwise
// it is decimal. Signs, trailing characters and values above 0xFFFF fail. A bare "0x" is read as
// decimal, stops after the 0, and fails.
bool ParseWord(const std::string& word, std::uint16_t& value) {
    int base = 10;
    const char* first = word.data();
    const char* last = word.data() + word.size();
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        first += 2;
    }
    unsigned number = 0;
    const auto [end, error] = std::from_chars(first, last, number, base);
    if (error != std::errc() || end != last || first == last || number > 0xFFFF)
        return false;
    value = static_cast<std::uint16_t>(number);
    return true;
}

} // namespace

const std::vector<std::uint16_t>& BootLoaderKeys::Of(BootLoaderKey key) const {
    return this->*(RowOf(key).member);
}

const char* KeyValueName(BootLoaderKey key) {
    return RowOf(key).valueName;
}

int KeyWordCount(BootLoaderKey key) {
    return RowOf(key).words;
}

// Words are split at any whitespace. One bad word or a wrong count gives an empty vector, which
// callers read as a missing key; empty text gives no words.
std::vector<std::uint16_t> ParseKeyWords(const std::string& text, int count) {
    std::istringstream words(text);
    std::vector<std::uint16_t> values;
    std::string word;
    while (words >> word) {
        std::uint16_t value = 0;
        if (!ParseWord(word, value))
            return {};
        values.push_back(value);
    }
    if (static_cast<int>(values.size()) != count)
        return {};
    return values;
}

std::string KeyWordsText(const std::vector<std::uint16_t>& words) {
    std::string text;
    for (const std::uint16_t word : words) {
        char hex[8];
        // Four uppercase hex digits each, joined by single blanks, which ParseKeyWords reads back.
        std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(word));
        text += (text.empty() ? "" : " ") + std::string(hex);
    }
    return text;
}

BootLoaderKeys ReadBootLoaderKeys(SettingsStore& settings) {
    BootLoaderKeys keys;
    for (const KeyRow& row : kKeyRows)
        keys.*(row.member) =
            ParseKeyWords(settings.GetText(kBootLoaderSection, row.valueName, ""), row.words);
    return keys;
}

BootLoaderKeys DemoBootLoaderKeys() {
    return kDemoKeys;
}

void PutDemoBootLoaderKeys(SettingsStore& settings) {
    for (const KeyRow& row : kKeyRows)
        settings.SetText(kBootLoaderSection, row.valueName, KeyWordsText(kDemoKeys.*(row.member)));
}

std::string MissingKeysMessage(const BootLoaderKeys& keys,
                               const std::vector<BootLoaderKey>& needed) {
    std::string missing;
    for (const BootLoaderKey key : needed) {
        if (keys.Of(key).empty()) {
            // Each missing key becomes "Name (n words)", joined by ", ", such as "EraseKey (3
            // words), RestartKey (4 words)".
            missing += (missing.empty() ? "" : ", ") + std::string(KeyValueName(key)) + " (" +
                       std::to_string(KeyWordCount(key)) + " words)";
        }
    }
    if (missing.empty())
        return {};
    return LoadStringWith(str::kBootLoaderKeysMissing, {missing, kBootLoaderSection});
}

} // namespace pondix

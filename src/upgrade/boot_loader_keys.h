#pragma once
// The fixed key words of the instruments' boot loader and firmware: the initiation key that starts
// the boot loader, the erase command's three key words, the restart key and the default set-up
// key. The program carries none of its own: they are settings, empty until the user enters
// them; an upgrade or a default set-up refuses to start while one it needs is missing.
//
// Settings section [BootLoader], each value the key's words separated by blanks, each word
// decimal or 0x-hexadecimal:
//   InitiationKey   4 words
//   EraseKey        3 words
//   RestartKey      4 words
//   DefaultSetupKey 4 words
#include <cstdint>
#include <string>
#include <vector>

namespace pondix {

class SettingsStore;

inline constexpr const char* kBootLoaderSection = "BootLoader";

enum class BootLoaderKey { Initiation, Erase, Restart, DefaultSetUp };

struct BootLoaderKeys {
    std::vector<std::uint16_t> initiation;
    std::vector<std::uint16_t> erase;
    std::vector<std::uint16_t> restart;
    std::vector<std::uint16_t> defaultSetUp;

    const std::vector<std::uint16_t>& Of(BootLoaderKey key) const;
};

// The settings value name of a key, and how many words it has.
const char* KeyValueName(BootLoaderKey key);
int KeyWordCount(BootLoaderKey key);

// The keys from the settings; a key that is not there, or is not its number of words, is empty.
BootLoaderKeys ReadBootLoaderKeys(SettingsStore& settings);

// The words of a key's text; empty unless it is exactly count words of 0-65535.
std::vector<std::uint16_t> ParseKeyWords(const std::string& text, int count);
// "0x424F 0x4F54 ...".
std::string KeyWordsText(const std::vector<std::uint16_t>& words);

// The keys of the demonstration: the simulated instruments' boot loaders take these, and
// "pondix --demo" uses them without storing them. They are no real instrument's keys.
BootLoaderKeys DemoBootLoaderKeys();
// Puts the demonstration keys into the settings (the demonstration's in-memory settings).
void PutDemoBootLoaderKeys(SettingsStore& settings);

// An empty text when every key needed is there; otherwise the message that names the missing
// ones and says where to enter them.
std::string MissingKeysMessage(const BootLoaderKeys& keys,
                               const std::vector<BootLoaderKey>& needed);

} // namespace pondix

/*
 * Keeps settings in memory for tests, in one map keyed by section and name joined with a slash,
 * each value held as either an int or text. Reads convert between the two forms on demand, so a
 * value set with SetText can be read with GetInt and the reverse. Values exposes everything stored
 * so a test can check what the code under test wrote.
 */
#pragma once
// Settings kept in memory, for tests.
#include "platform/settings_store.h"

#include <map>
#include <string>
#include <variant>

namespace pondix::test {

class MemorySettings : public SettingsStore {
public:
    using Value = std::variant<int, std::string>;

    int GetInt(const std::string& section, const std::string& name, int defaultValue) override {
        const auto it = values_.find(Key(section, name));
        if (it == values_.end())
            return defaultValue;
        // A value stored as text is parsed with std::stoi, which takes a leading number, so
        // "12abc" reads as 12. Text with no leading number, or a number beyond int's range, throws
        // and yields defaultValue.
        if (const int* i = std::get_if<int>(&it->second))
            return *i;
        try {
            return std::stoi(std::get<std::string>(it->second));
        } catch (const std::exception&) {
            return defaultValue;
        }
    }
    std::string GetText(const std::string& section, const std::string& name,
                        const std::string& defaultValue) override {
        const auto it = values_.find(Key(section, name));
        if (it == values_.end())
            return defaultValue;
        if (const int* i = std::get_if<int>(&it->second))
            return std::to_string(*i);
        return std::get<std::string>(it->second);
    }
    bool Contains(const std::string& section, const std::string& name) override {
        return values_.count(Key(section, name)) != 0;
    }
    void SetInt(const std::string& section, const std::string& name, int value) override {
        values_[Key(section, name)] = value;
    }
    void SetText(const std::string& section, const std::string& name,
                 const std::string& value) override {
        values_[Key(section, name)] = value;
    }

    const std::map<std::string, Value>& Values() const { return values_; }
    static std::string Key(const std::string& section, const std::string& name) {
        return section + "/" + name;
    }

private:
    std::map<std::string, Value> values_;
};

} // namespace pondix::test

#include "console/key_names.hpp"

#include <array>
#include <cassert>
#include <cstdint>

namespace kavelmir {

namespace {

struct NamedKey {
    std::string_view name;
    Key key;
};

// The keys with names of their own. Characters not named here are printable
// (written as themselves) or control characters (Ctrl+ and the character
// 64 above them); scan codes not named here are written as "Scan" and the
// code in decimal, characters outside ASCII as "Char" and theirs.
constexpr std::array<NamedKey, 30> kNamedKeys{{
    {"Space", keys::space},
    {"Enter", keys::enter},
    {"Esc", keys::esc},
    {"Backspace", keys::backspace},
    {"Tab", Key::character('\t')},
    {"Up", keys::up},
    {"Down", keys::down},
    {"Left", keys::left},
    {"Right", keys::right},
    {"Home", keys::home},
    {"End", keys::end},
    {"PageUp", keys::pageUp},
    {"PageDown", keys::pageDown},
    {"Insert", keys::insert},
    {"Delete", keys::del},
    {"Shift+Tab", keys::shiftTab},
    {"Ctrl+Space", Key::scan(3)},
    {"Other", keys::unused},
    {"F1", keys::function(1)},
    {"F2", keys::function(2)},
    {"F3", keys::function(3)},
    {"F4", keys::function(4)},
    {"F5", keys::function(5)},
    {"F6", keys::function(6)},
    {"F7", keys::function(7)},
    {"F8", keys::function(8)},
    {"F9", keys::function(9)},
    {"F10", keys::function(10)},
    {"F11", keys::function(11)},
    {"F12", keys::function(12)},
}};

constexpr std::string_view kCtrl = "Ctrl+";
constexpr std::string_view kScan = "Scan";
constexpr std::string_view kChar = "Char";
constexpr std::uint8_t kDelete = 0x7F;

bool isPrintable(std::uint8_t code) { return code > ' ' && code < kDelete; }

// 0 to 255 in decimal without leading zeros; nothing for any other text.
std::optional<std::uint8_t> codeFromDecimal(std::string_view digits) {
    if (digits.empty() || digits.size() > 3 || (digits.size() > 1 && digits[0] == '0')) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 255) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

}  // namespace

std::string keyName(Key key) {
    assert(!key.isNone());
    for (const NamedKey& named : kNamedKeys) {
        if (named.key == key) {
            return std::string(named.name);
        }
    }
    if (key.isScan()) {
        return std::string(kScan) + std::to_string(key.scanCode());
    }
    const auto code = static_cast<std::uint8_t>(key.asCharacter());
    if (isPrintable(code)) {
        return std::string(1, static_cast<char>(code));
    }
    if (code < ' ' || code == kDelete) {
        // Ctrl+@ is the character 0, Ctrl+? the Delete character.
        return std::string(kCtrl) + static_cast<char>(code ^ 0x40);
    }
    return std::string(kChar) + std::to_string(code);
}

std::optional<Key> keyFromName(std::string_view name) {
    if (name.size() == 1) {
        const auto code = static_cast<std::uint8_t>(name[0]);
        if (isPrintable(code)) {
            return Key::character(name[0]);
        }
        return std::nullopt;
    }
    for (const NamedKey& named : kNamedKeys) {
        if (named.name == name) {
            return named.key;
        }
    }
    if (name.size() == kCtrl.size() + 1 && name.starts_with(kCtrl)) {
        const auto code = static_cast<std::uint8_t>(static_cast<std::uint8_t>(name.back()) ^ 0x40);
        if (code < ' ' || code == kDelete) {
            const Key key = Key::character(static_cast<char>(code));
            // A control character with a name of its own is written only by that name.
            return keyName(key) == name ? std::optional<Key>(key) : std::nullopt;
        }
        return std::nullopt;
    }
    if (name.starts_with(kScan)) {
        if (const std::optional<std::uint8_t> code = codeFromDecimal(name.substr(kScan.size()))) {
            const Key key = Key::scan(*code);
            return keyName(key) == name ? std::optional<Key>(key) : std::nullopt;
        }
        return std::nullopt;
    }
    if (name.starts_with(kChar)) {
        if (const std::optional<std::uint8_t> code = codeFromDecimal(name.substr(kChar.size()))) {
            if (*code > kDelete) {
                return Key::character(static_cast<char>(*code));
            }
        }
    }
    return std::nullopt;
}

}  // namespace kavelmir

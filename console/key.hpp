#pragma once
// One key as the game reads it: nothing (no key waiting), a key that
// produces a character (letters in the case typed, digits, Space, Enter as
// '\r', Esc as '\x1b', Backspace as '\b'), or a key without a character of
// its own, known by its PC scan code (cursor and function keys). Devices
// deliver keys in this form and prompts compare against the named keys.

#include <cstdint>

namespace kavelmir {

class Key {
public:
    enum class Kind : std::uint8_t { none, character, scan };

    constexpr Key() = default;  // no key

    [[nodiscard]] static constexpr Key character(char c) { return Key(Kind::character, static_cast<std::uint8_t>(c)); }
    [[nodiscard]] static constexpr Key scan(std::uint8_t code) { return Key(Kind::scan, code); }

    [[nodiscard]] constexpr Kind kind() const { return kind_; }
    [[nodiscard]] constexpr bool isNone() const { return kind_ == Kind::none; }
    [[nodiscard]] constexpr bool isCharacter() const { return kind_ == Kind::character; }
    [[nodiscard]] constexpr bool isScan() const { return kind_ == Kind::scan; }
    explicit constexpr operator bool() const { return kind_ != Kind::none; }

    // The character of a character key ('\0' for any other).
    [[nodiscard]] constexpr char asCharacter() const {
        return kind_ == Kind::character ? static_cast<char>(code_) : '\0';
    }
    // The scan code of a key without a character (0 for any other).
    [[nodiscard]] constexpr std::uint8_t scanCode() const { return kind_ == Kind::scan ? code_ : 0; }

    // The same key with a lower-case ASCII letter made upper case, so that
    // letters work in either case; every other key is returned unchanged.
    [[nodiscard]] constexpr Key upperCased() const {
        if (kind_ == Kind::character && code_ >= 'a' && code_ <= 'z') {
            return Key(kind_, static_cast<std::uint8_t>(code_ - ('a' - 'A')));
        }
        return *this;
    }

    friend constexpr bool operator==(Key, Key) = default;

private:
    constexpr Key(Kind kind, std::uint8_t code) : kind_(kind), code_(code) {}

    Kind kind_ = Kind::none;
    std::uint8_t code_ = 0;
};

namespace keys {

inline constexpr Key none{};
inline constexpr Key enter = Key::character('\r');
inline constexpr Key esc = Key::character('\x1b');
inline constexpr Key backspace = Key::character('\b');
inline constexpr Key space = Key::character(' ');

// Keys without a character, by their PC scan codes.
inline constexpr Key up = Key::scan(72);
inline constexpr Key down = Key::scan(80);
inline constexpr Key left = Key::scan(75);
inline constexpr Key right = Key::scan(77);
inline constexpr Key home = Key::scan(71);
inline constexpr Key end = Key::scan(79);
inline constexpr Key pageUp = Key::scan(73);
inline constexpr Key pageDown = Key::scan(81);
inline constexpr Key insert = Key::scan(82);
inline constexpr Key del = Key::scan(83);
inline constexpr Key shiftTab = Key::scan(15);
// F1 to F10 are scan codes 59 to 68; F11 and F12, 133 and 134.
[[nodiscard]] constexpr Key function(int number) {
    return Key::scan(static_cast<std::uint8_t>(number <= 10 ? 58 + number : 122 + number));
}
// A key that no question of the game takes: a letter outside ASCII, an Alt
// combination, a stray byte.
inline constexpr Key unused = Key::scan(0xFF);

}  // namespace keys

}  // namespace kavelmir

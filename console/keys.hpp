#pragma once
// The keys as the game reads them: one character for a key that has one, or
// character 0 followed by the PC scan code for a key that has none (cursor
// and function keys). Devices deliver them in this form; prompts compare
// against these.

namespace kavelmir {

inline constexpr char kEnterKey = '\r';
inline constexpr char kEscKey = '\x1b';
inline constexpr char kBackspaceKey = '\b';

// The first character of a key without a character of its own.
inline constexpr char kExtendedKeyLead = '\0';

// The scan code of a key that no prompt of the game accepts: a letter
// outside ASCII, an Alt combination, a stray byte.
inline constexpr char kUnusedScanCode = static_cast<char>(0xFF);

}  // namespace kavelmir

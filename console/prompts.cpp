/*
 * Asks the player for one key out of a set, an amount or a name. Each question loops on waitForKey
 * and ignores what it cannot use; amounts and names share one entry loop and differ in the
 * characters it accepts, its length limit, and what Esc or an empty entry stands for.
 */
#include "console/prompts.hpp"

#include <cmath>

#include "console/console.hpp"
#include "console/format.hpp"

namespace kavelmir {

namespace {

// The next key that produces a character; keys without one are dropped.
char nextCharacterKey() {
    for (;;) {
        const Key key = waitForKey();
        if (key.isCharacter()) {
            return key.asCharacter();
        }
    }
}

struct Entry {
    std::string text;
    bool escaped = false;
};

// The entry field shared by amounts and names: repainted at its anchor after
// every key, ended by Enter or Esc, and not repainted after the last key.
template <typename Accepts>
Entry readEntry(int fieldWidth, std::size_t maxLength, Accepts accepts) {
    const int anchorRow = cursorRow();
    const int anchorColumn = cursorColumn();
    const std::string blanks(static_cast<std::size_t>(fieldWidth), ' ');
    Entry entry;
    for (;;) {
        locate(anchorRow, anchorColumn);
        // Blanks first, so that a character taken back with Backspace does not stay on the screen.
        printText(blanks);
        locate(anchorRow, anchorColumn);
        printText(entry.text);
        const char key = nextCharacterKey();
        if (accepts(key) && entry.text.size() < maxLength) {
            entry.text += key;
        } else if (key == keys::backspace.asCharacter() && !entry.text.empty()) {
            entry.text.pop_back();
        }
        if (key == keys::enter.asCharacter() || key == keys::esc.asCharacter()) {
            entry.escaped = key == keys::esc.asCharacter();
            return entry;
        }
    }
}

}  // namespace

Key waitForKeyIn(std::string_view allowed) {
    for (;;) {
        // Letters are compared and returned in upper case, so `allowed` must list them that way;
        // an empty `allowed` would wait forever.
        const Key key = waitForKey().upperCased();
        if (key.isCharacter() && allowed.find(key.asCharacter()) != std::string_view::npos) {
            return key;
        }
    }
}

std::int32_t readAmount() {
    const Entry entry = readEntry(11, 9, [](char key) { return key >= '0' && key <= '9'; });
    if (entry.escaped) {
        return 0;
    }
    // Nine digits at most, 999,999,999, fit 32 bits; an empty entry gives 0, as Esc does.
    return static_cast<std::int32_t>(std::nearbyint(parseNumber(entry.text)));
}

std::string readName(std::string_view fallback) {
    const Entry entry = readEntry(30, 30, [](char key) {
        const auto code = static_cast<unsigned char>(key);
        return code >= 32 && code <= 126;
    });
    // Trimmed before the test, so a name of blanks alone also gives the fallback.
    std::string name = trimmed(entry.text);
    if (entry.escaped || name.empty()) {
        return std::string(fallback);
    }
    return name;
}

}  // namespace kavelmir

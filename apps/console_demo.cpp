// A small look at the console on a real terminal: colour bars, a box of
// double lines, the glyphs of the control bytes and a blinking word; then
// every key pressed is shown with its character codes, until q.

#include <string>

#include "console/console.hpp"

namespace kavelmir {

namespace {

constexpr int kKeyRow = 20;
constexpr int kHistoryRow = 21;
constexpr int kHistoryLength = 10;

void printAt(int row, int column, const std::string& text) {
    locate(row, column);
    printText(text);
}

void drawColourBars() {
    for (int colour = 0; colour < 8; ++colour) {
        setColor(15, colour);
        printAt(3, 1 + colour * 10, "  back " + std::to_string(colour) + "  ");
    }
    for (int colour = 0; colour < 16; ++colour) {
        setColor(colour, colour == 0 ? 7 : 0);
        printAt(4, 1 + colour * 5, "fg" + std::to_string(colour) + (colour < 10 ? "  " : " "));
    }
}

void drawBox() {
    setColor(15, 1);
    const std::string across(38, static_cast<char>(205));
    printAt(6, 21, static_cast<char>(201) + across + static_cast<char>(187));
    printAt(7, 21,
            static_cast<char>(186) + std::string("   Box of double lines on blue        ") + static_cast<char>(186));
    printAt(8, 21, static_cast<char>(204) + across + static_cast<char>(185));
    printAt(9, 21, static_cast<char>(186) + std::string(38, ' ') + static_cast<char>(186));
    printAt(10, 21, static_cast<char>(200) + across + static_cast<char>(188));
}

void drawGlyphs() {
    setColor(0, 7);
    std::string controls;
    for (int code = 1; code < 32; ++code) {
        controls += static_cast<char>(code);
    }
    controls += static_cast<char>(127);
    printAt(12, 1, "Control bytes: ");
    printText(controls);
    std::string high;
    for (int code = 224; code < 256; ++code) {
        high += static_cast<char>(code);
    }
    printAt(13, 1, "High bytes:    ");
    printText(high);
    setColor(31, 7);
    printAt(15, 1, "Blinking");
    setColor(4, 7);
    printAt(15, 10, "Red on light grey");
}

// A character key shows its character's code; a key without one, 0 and its
// scan code, as the PC's keyboard services give them.
std::string keyCodes(Key key) {
    if (key.isScan()) {
        return "0 " + std::to_string(key.scanCode());
    }
    return std::to_string(static_cast<unsigned char>(key.asCharacter()));
}

std::string padded(std::string text) {
    text.resize(79, ' ');
    return text;
}

void runDemo() {
    openConsole();
    setColor(0, 7);
    clearScreen();
    setColor(5, 7);
    printAt(1, 1, "Console demo: colours, lines and keys");
    drawColourBars();
    drawBox();
    drawGlyphs();
    setColor(5, 7);
    printAt(18, 1, "Press keys to see their codes; q quits.");
    setColor(0, 7);
    printAt(kKeyRow, 1, padded("Key 0:"));
    std::string history;
    int count = 0;
    for (;;) {
        locate(kKeyRow, 1);
        setCursorVisible(true);
        const Key key = pollKey();
        if (key.isNone()) {
            continue;
        }
        if (key == Key::character('q')) {
            break;
        }
        ++count;
        setCursorVisible(false);
        const std::string codes = keyCodes(key);
        std::string line = "Key ";
        line += std::to_string(count);
        line += ": ";
        line += codes;
        printAt(kKeyRow, 1, padded(line));
        history += '[';
        history += codes;
        history += ']';
        if (count > kHistoryLength) {
            history.erase(0, history.find(']') + 1);
        }
        printAt(kHistoryRow, 1, padded("History: " + history));
    }
    setCursorVisible(false);
    closeConsole();
}

}  // namespace

}  // namespace kavelmir

int main() {
    try {
        kavelmir::runDemo();
    } catch (const kavelmir::ProgramStop& stop) {
        return stop.status;  // no terminal: the device has said so
    }
    return 0;
}

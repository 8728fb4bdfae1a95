// ncurses on a temporary file instead of a terminal: newterm with the size
// given in LINES and COLUMNS, every cell written each frame (ncurses finds
// the changes itself), then wrefresh; the file grows by what it would send.
// A colour pair is made for each pair of colours as it first comes; on a
// terminal of fewer than 16 colours a bright foreground is its colour in
// bold, as the game's own encoder sends it there.

#include "ncurses_refresh.hpp"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include <ncursesw/curses.h>

#include "console/cp437.hpp"
#include "console/terminal/colour_codes.hpp"

namespace kavelmir {

namespace {

struct Styles {
    bool fewColours = false;
    std::map<std::pair<int, int>, short> pairs;  // (foreground, background) as ANSI indices

    // The pair and attributes that show `attr`.
    std::pair<short, attr_t> of(Attribute attr) {
        int foreground = ansiColourIndex(attr.foreground());
        attr_t extra = attr.blinking() ? A_BLINK : A_NORMAL;
        if (fewColours && foreground >= 8) {
            foreground -= 8;
            extra |= A_BOLD;
        }
        const std::pair<int, int> key{foreground, ansiColourIndex(attr.background())};
        auto found = pairs.find(key);
        if (found == pairs.end()) {
            const auto pair = static_cast<short>(pairs.size() + 1);
            init_pair(pair, static_cast<short>(key.first), static_cast<short>(key.second));
            found = pairs.emplace(key, pair).first;
        }
        return {found->second, extra};
    }
};

}  // namespace

std::vector<std::size_t> ncursesBytesPerFrame(const std::vector<Frame>& frames, const char* terminalType) {
    std::setlocale(LC_ALL, "C.UTF-8");
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    FILE* out = std::tmpfile();
    FILE* in = std::fopen("/dev/null", "r");
    if (out == nullptr || in == nullptr) {
        return {};
    }
    SCREEN* screen = newterm(terminalType, out, in);
    if (screen == nullptr) {
        return {};
    }
    start_color();
    Styles styles;
    styles.fewColours = COLORS < 16;
    std::vector<std::size_t> bytes;
    long before = 0;
    std::fflush(out);
    before = std::ftell(out);
    for (const Frame& frame : frames) {
        for (int row = 1; row <= kScreenRows; ++row) {
            for (int column = 1; column <= kScreenColumns; ++column) {
                const Cell& cell = frame.at(row, column);
                const wchar_t glyph[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), L'\0'};
                const auto [pair, extra] = styles.of(cell.attr);
                cchar_t styled;
                setcchar(&styled, glyph, extra, pair, nullptr);
                mvadd_wch(row - 1, column - 1, &styled);
            }
        }
        curs_set(frame.cursorVisible ? 1 : 0);
        move(frame.cursorRow - 1, frame.cursorColumn - 1);
        wrefresh(stdscr);
        std::fflush(out);
        const long after = std::ftell(out);
        bytes.push_back(static_cast<std::size_t>(after - before));
        before = after;
    }
    endwin();
    delscreen(screen);
    std::fclose(out);
    std::fclose(in);
    return bytes;
}

}  // namespace kavelmir

// ncurses on a temporary file instead of a terminal: newterm with the size
// given in LINES and COLUMNS, every cell written each frame (ncurses finds
// the changes itself), then wrefresh; the file grows by what it would send.

#include "ncurses_refresh.hpp"

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include <ncursesw/curses.h>

#include "console/cp437.hpp"
#include "console/terminal/frame_encoder.hpp"

namespace kavelmir {

namespace {

short pairFor(Attribute attr) { return static_cast<short>(1 + attr.foreground() * 8 + attr.background()); }

}  // namespace

std::vector<std::size_t> ncursesBytesPerFrame(const std::vector<Frame>& frames) {
    std::setlocale(LC_ALL, "C.UTF-8");
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    FILE* out = std::tmpfile();
    FILE* in = std::fopen("/dev/null", "r");
    if (out == nullptr || in == nullptr) {
        return {};
    }
    SCREEN* screen = newterm("xterm-256color", out, in);
    if (screen == nullptr) {
        return {};
    }
    start_color();
    for (int fg = 0; fg < 16; ++fg) {
        for (int bg = 0; bg < 8; ++bg) {
            init_pair(pairFor(Attribute::make(fg, bg, false)), static_cast<short>(ansiColourIndex(fg)),
                      static_cast<short>(ansiColourIndex(bg)));
        }
    }
    std::vector<std::size_t> bytes;
    long before = 0;
    std::fflush(out);
    before = std::ftell(out);
    for (const Frame& frame : frames) {
        for (int row = 1; row <= kScreenRows; ++row) {
            for (int column = 1; column <= kScreenColumns; ++column) {
                const Cell& cell = frame.at(row, column);
                const wchar_t glyph[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), L'\0'};
                cchar_t styled;
                setcchar(&styled, glyph, cell.attr.blinking() ? A_BLINK : A_NORMAL, pairFor(cell.attr), nullptr);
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

// Frame encoding. What the player sees depends only on a cell's glyph, its
// background and, unless the glyph is blank, its foreground and blinking; the
// encoder compares cells that way, so that a blank repainted in another
// foreground costs nothing. Between changed cells it picks the cheapest way to
// get there: a relative move, an absolute one, or re-sending the unchanged
// cells in between when they need no colour change. A run of blanks is
// erased (to the end of the line, or so many cells) when that is shorter than
// sending the blanks, and a frame that changes much of the screen may start
// from a screen cleared in its commonest blank background.

#include "console/terminal/frame_encoder.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "console/cp437.hpp"

namespace kavelmir {

namespace {

bool isBlankGlyph(char32_t glyph) { return glyph == U' ' || glyph == U'\u00A0'; }

char32_t glyphOf(const Cell& cell) { return cp437ToUnicode(cell.ch); }

// Two cells that look the same on the screen.
bool cellLooksSame(const Cell& a, const Cell& b) {
    const char32_t glyph = glyphOf(a);
    if (glyph != glyphOf(b) || a.attr.background() != b.attr.background()) {
        return false;
    }
    return isBlankGlyph(glyph) ||
           (a.attr.foreground() == b.attr.foreground() && a.attr.blinking() == b.attr.blinking());
}

// The terminal's colours already show `cell` correctly.
bool attributeFits(const TerminalState& terminal, const Cell& cell) {
    if (!terminal.attributeKnown || terminal.attribute.background() != cell.attr.background()) {
        return false;
    }
    return isBlankGlyph(glyphOf(cell)) || (terminal.attribute.foreground() == cell.attr.foreground() &&
                                           terminal.attribute.blinking() == cell.attr.blinking());
}

void appendNumber(std::string& out, int value) { out += std::to_string(value); }

// Esc [ n <letter>, with n left out when it is the default 1.
std::string csiCount(int count, char letter) {
    std::string text = "\x1b[";
    if (count != 1) {
        appendNumber(text, count);
    }
    text += letter;
    return text;
}

std::string cursorPosition(int row, int column) {
    std::string text = "\x1b[";
    if (row != 1 || column != 1) {
        appendNumber(text, row);
        if (column != 1) {
            text += ';';
            appendNumber(text, column);
        }
    }
    text += 'H';
    return text;
}

// Horizontal part of a relative move, from a known column or from an unknown
// one (then only carriage return or an absolute column will do).
std::string cheapestHorizontal(int from, int to) {
    if (from == to) {
        return {};
    }
    std::string best = "\r";
    if (to != 1) {
        best += csiCount(to - 1, 'C');
    }
    const std::string absolute = csiCount(to, 'G');
    if (absolute.size() < best.size()) {
        best = absolute;
    }
    if (from == 0) {
        return best;
    }
    std::string relative;
    if (to > from) {
        relative = csiCount(to - from, 'C');
    } else if (from - to <= 3) {
        relative.assign(static_cast<std::size_t>(from - to), '\b');
    } else {
        relative = csiCount(from - to, 'D');
    }
    return relative.size() < best.size() ? relative : best;
}

std::string cheapestVertical(int from, int to) {
    if (from == to) {
        return {};
    }
    if (to < from) {
        return csiCount(from - to, 'A');
    }
    const std::string down = csiCount(to - from, 'B');
    const auto lineFeeds = static_cast<std::size_t>(to - from);
    return lineFeeds <= down.size() ? std::string(lineFeeds, '\n') : down;
}

// Bytes that re-send cells `from`..`to`-1 of a row unchanged, or "" when one
// of them would need a colour change.
std::string resentGap(const Frame& next, const TerminalState& terminal, int row, int from, int to) {
    std::string text;
    for (int column = from; column < to; ++column) {
        const Cell& cell = next.at(row, column);
        if (!attributeFits(terminal, cell)) {
            return {};
        }
        appendUtf8(text, glyphOf(cell));
    }
    return text;
}

void moveCursor(std::string& out, TerminalState& terminal, const Frame& next, int row, int column) {
    if (terminal.row == row && terminal.column == column) {
        return;
    }
    std::string best = cursorPosition(row, column);
    if (terminal.row != 0) {
        // Horizontal first: a carriage return or absolute column also ends a
        // pending wrap before any line feed.
        std::string relative = cheapestHorizontal(terminal.column, column) + cheapestVertical(terminal.row, row);
        if (relative.size() < best.size()) {
            best = std::move(relative);
        }
        if (terminal.row == row && terminal.column != 0 && terminal.column < column) {
            std::string gap = resentGap(next, terminal, row, terminal.column, column);
            if (!gap.empty() && gap.size() <= best.size()) {
                best = std::move(gap);
            }
        }
    }
    out += best;
    terminal.row = row;
    terminal.column = column;
}

// Changes the terminal's colours so that `cell` shows right, by naming only
// what differs or by a reset, whichever is shorter. A blank keeps the present
// foreground: nobody can see it.
void setAttribute(std::string& out, TerminalState& terminal, const Cell& cell) {
    if (attributeFits(terminal, cell)) {
        return;
    }
    Attribute target = cell.attr;
    if (terminal.attributeKnown && isBlankGlyph(glyphOf(cell))) {
        target =
            Attribute::make(terminal.attribute.foreground(), cell.attr.background(), terminal.attribute.blinking());
    }
    std::string reset = "\x1b[0;";
    if (target.blinking()) {
        reset += "5;";
    }
    appendNumber(reset, foregroundSgr(target.foreground()));
    reset += ';';
    appendNumber(reset, backgroundSgr(target.background()));
    reset += 'm';

    std::string best = reset;
    if (terminal.attributeKnown) {
        const Attribute now = terminal.attribute;
        std::string changes;
        auto add = [&changes](int code) {
            changes += changes.empty() ? "\x1b[" : ";";
            appendNumber(changes, code);
        };
        if (now.blinking() != target.blinking()) {
            add(target.blinking() ? 5 : 25);
        }
        if (now.foreground() != target.foreground()) {
            add(foregroundSgr(target.foreground()));
        }
        if (now.background() != target.background()) {
            add(backgroundSgr(target.background()));
        }
        changes += 'm';
        if (changes.size() < best.size()) {
            best = std::move(changes);
        }
    }
    out += best;
    terminal.attributeKnown = true;
    terminal.attribute = target;
}

void setCursorVisibility(std::string& out, TerminalState& terminal, bool visible) {
    if (terminal.cursorVisibilityKnown && terminal.cursorVisible == visible) {
        return;
    }
    out += visible ? "\x1b[?25h" : "\x1b[?25l";
    terminal.cursorVisibilityKnown = true;
    terminal.cursorVisible = visible;
}

// A frame that changes fewer cells than this is never worth a clear.
constexpr int kClearWorthTrying = 400;

bool windowIsExact(const TerminalState& terminal) {
    return terminal.windowRows == kScreenRows && terminal.windowColumns == kScreenColumns;
}

bool isSpace(const Cell& cell) { return glyphOf(cell) == U' '; }

// Cell `column` of `row` needs sending: `shown` (null: nothing known) shows
// something else there.
bool needsSending(const Frame* shown, const Frame& next, int row, int column) {
    return shown == nullptr || !cellLooksSame(shown->at(row, column), next.at(row, column));
}

int changedCells(const Frame& shown, const Frame& next) {
    int changed = 0;
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            changed += needsSending(&shown, next, row, column) ? 1 : 0;
        }
    }
    return changed;
}

int commonestBlankBackground(const Frame& frame) {
    std::array<int, 8> blanks{};
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = frame.at(row, column);
            blanks[static_cast<std::size_t>(cell.attr.background())] += isSpace(cell) ? 1 : 0;
        }
    }
    return static_cast<int>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
}

// Clears the screen in `background` and returns what it then shows.
Frame clearScreen(std::string& out, TerminalState& terminal, int background) {
    Frame cleared;
    for (auto& cells : cleared.cells) {
        cells.fill(Cell{' ', Attribute::make(0, background, false)});
    }
    setAttribute(out, terminal, cleared.at(1, 1));
    out += "\x1b[H\x1b[2J";
    terminal.row = 1;
    terminal.column = 1;
    return cleared;
}

// Erases the run of blanks that starts with the changed blank at `column`,
// when that is shorter than sending it, and returns the first column still to
// look at; returns `column` itself when the blanks are better sent.
int eraseBlankRun(std::string& out, TerminalState& terminal, const Frame* shown, const Frame& next, int row,
                  int column) {
    const Cell& first = next.at(row, column);
    if (!isSpace(first)) {
        return column;
    }
    auto sameBlank = [&](int at) {
        const Cell& cell = next.at(row, at);
        return isSpace(cell) && cell.attr.background() == first.attr.background();
    };
    int end = column;  // the run's last column
    while (end < kScreenColumns && sameBlank(end + 1)) {
        ++end;
    }
    int last = end;  // its last cell that needs sending
    while (last > column && !needsSending(shown, next, row, last)) {
        --last;
    }
    const int count = last - column + 1;
    const bool toLineEnd = end == kScreenColumns && terminal.windowColumns == kScreenColumns;
    bool laterChange = false;
    for (int at = last + 1; at <= kScreenColumns && !laterChange; ++at) {
        laterChange = needsSending(shown, next, row, at);
    }
    // Sending the blanks costs a byte each and leaves the cursor after them;
    // erasing leaves it where it was, a move away from the next change.
    const std::string erase = toLineEnd ? std::string("\x1b[K") : csiCount(count, 'X');
    const std::size_t moveBack = laterChange && !toLineEnd ? csiCount(count, 'C').size() : 0;
    if (erase.size() + moveBack >= static_cast<std::size_t>(count)) {
        return column;
    }
    moveCursor(out, terminal, next, row, column);
    setAttribute(out, terminal, first);
    out += erase;
    return toLineEnd ? kScreenColumns + 1 : last + 1;
}

// Sends every cell of `next` that `shown` (null: nothing known) does not show.
void paintChanges(std::string& out, TerminalState& terminal, const Frame* shown, const Frame& next) {
    for (int row = 1; row <= kScreenRows; ++row) {
        int column = 1;
        while (column <= kScreenColumns) {
            if (!needsSending(shown, next, row, column)) {
                ++column;
                continue;
            }
            const int after = eraseBlankRun(out, terminal, shown, next, row, column);
            if (after != column) {
                column = after;
                continue;
            }
            const Cell& cell = next.at(row, column);
            moveCursor(out, terminal, next, row, column);
            setAttribute(out, terminal, cell);
            appendUtf8(out, glyphOf(cell));
            // After the last column the terminal either waits to wrap or
            // stands beyond the screen: the column is not to be trusted.
            terminal.column = column < kScreenColumns ? column + 1 : 0;
            ++column;
        }
    }
}

}  // namespace

int ansiColourIndex(int pcColour) {
    // The PC numbers blue and red the other way round from ANSI (and cyan and brown).
    static constexpr std::array<int, 16> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    return kAnsi[static_cast<std::size_t>(pcColour & 0x0F)];
}

int foregroundSgr(int pcColour) {
    const int index = ansiColourIndex(pcColour);
    return index < 8 ? 30 + index : 90 + (index - 8);
}

int backgroundSgr(int pcColour) { return 40 + ansiColourIndex(pcColour & 0x07); }

std::string encodeFrame(const Frame* shown, const Frame& next, TerminalState& terminal) {
    std::string out;
    if (!next.cursorVisible) {
        setCursorVisibility(out, terminal, false);  // before drawing, so it does not wander
    }
    if (shown == nullptr && windowIsExact(terminal)) {
        // Unknown content on a window the game fills: clear it in the
        // frame's own background and paint the rest.
        const Frame cleared = clearScreen(out, terminal, commonestBlankBackground(next));
        paintChanges(out, terminal, &cleared, next);
    } else if (shown == nullptr) {
        // Unknown content: blank the whole terminal in its own colours (a
        // larger window keeps a plain margin), then paint every cell.
        out += "\x1b[0m\x1b[H\x1b[2J";
        terminal.row = 1;
        terminal.column = 1;
        terminal.attributeKnown = false;
        paintChanges(out, terminal, nullptr, next);
    } else if (windowIsExact(terminal) && changedCells(*shown, next) >= kClearWorthTrying) {
        // Much of the screen changes: whichever is shorter, the changes or a
        // clear and what differs from it.
        TerminalState viaChanges = terminal;
        std::string changes;
        paintChanges(changes, viaChanges, shown, next);
        TerminalState viaClear = terminal;
        std::string clearing;
        const Frame cleared = clearScreen(clearing, viaClear, commonestBlankBackground(next));
        paintChanges(clearing, viaClear, &cleared, next);
        const bool clear = clearing.size() < changes.size();
        out += clear ? clearing : changes;
        terminal = clear ? viaClear : viaChanges;
    } else {
        paintChanges(out, terminal, shown, next);
    }
    if (next.cursorVisible) {
        moveCursor(out, terminal, next, next.cursorRow, next.cursorColumn);
        setCursorVisibility(out, terminal, true);
    }
    return out;
}

}  // namespace kavelmir

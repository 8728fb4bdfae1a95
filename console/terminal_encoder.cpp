// Frame encoding. What the player sees depends only on a cell's glyph, its
// background and, unless the glyph is blank, its foreground and blinking; the
// encoder compares cells that way, so that a blank repainted in another
// foreground costs nothing. Between changed cells it picks the cheapest way to
// get there: a relative move, an absolute one, or re-sending the unchanged
// cells in between when they need no colour change.

#include "console/terminal_encoder.hpp"

#include <array>
#include <cstddef>
#include <utility>

#include "console/cp437.hpp"

namespace {

bool isBlankGlyph(char32_t glyph) { return glyph == U' ' || glyph == U'\u00A0'; }

char32_t glyphOf(const Cell& cell) { return cp437ToUnicode(cell.ch); }

// Two cells that look the same on the screen.
bool cellLooksSame(const Cell& a, const Cell& b) {
    const char32_t glyph = glyphOf(a);
    if (glyph != glyphOf(b) || a.attr.background() != b.attr.background()) {
        return false;
    }
    return isBlankGlyph(glyph) || (a.attr.foreground() == b.attr.foreground() && a.attr.blinking() == b.attr.blinking());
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
        target = Attribute::make(terminal.attribute.foreground(), cell.attr.background(), terminal.attribute.blinking());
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
    if (shown == nullptr) {
        // Unknown content: blank the whole terminal in its own colours (a
        // larger window keeps a plain margin), then paint every cell.
        out += "\x1b[0m\x1b[H\x1b[2J";
        terminal.row = 1;
        terminal.column = 1;
        terminal.attributeKnown = false;
    }
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = next.at(row, column);
            if (shown != nullptr && cellLooksSame(shown->at(row, column), cell)) {
                continue;
            }
            moveCursor(out, terminal, next, row, column);
            setAttribute(out, terminal, cell);
            appendUtf8(out, glyphOf(cell));
            // After the last column the terminal either waits to wrap or
            // stands beyond the screen: the column is not to be trusted.
            terminal.column = column < kScreenColumns ? column + 1 : 0;
        }
    }
    if (next.cursorVisible) {
        moveCursor(out, terminal, next, next.cursorRow, next.cursorColumn);
        setCursorVisibility(out, terminal, true);
    }
    return out;
}

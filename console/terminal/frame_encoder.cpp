// Frame encoding. What the player sees depends only on a cell's glyph, its
// background and, unless the glyph is blank, its foreground and blinking; the
// encoder compares cells that way, so that a blank repainted in another
// foreground costs nothing. Between changed cells it picks the cheapest way to
// get there: a relative move, an absolute one, or re-sending the unchanged
// cells in between when they need no colour change. A run of blanks is
// erased (to the end of the line, or so many cells) when that is shorter than
// sending the blanks, a run of one character is sent once with a repeat
// count, and a frame that changes much of the screen may start from a screen
// cleared in its commonest blank background. Erasing and clearing are used
// only on a terminal that fills erased cells in the current background;
// elsewhere an erased cell would show the terminal's own background.

#include "console/terminal/frame_encoder.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "console/cp437.hpp"
#include "console/terminal/colour_codes.hpp"

namespace kavelmir {

namespace {

bool isBlankGlyph(char32_t glyph) { return glyph == U' ' || glyph == U'\u00A0'; }

char32_t glyphOf(const Cell& cell) { return cp437ToUnicode(cell.ch); }

// What one frame's encoding works on: the bytes so far, what the terminal
// shows and can do, and the frame to show.
struct Painter {
    std::string& out;
    TerminalState& terminal;
    const TerminalCapabilities& caps;
    const Frame& next;
};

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

// Moves the cursor the cheapest way: an absolute position, a relative move,
// or one that re-sends unchanged cells of the target row on the way, from
// where a vertical move (or a carriage return and a vertical move) leaves
// the cursor.
void moveCursor(Painter& p, int row, int column) {
    TerminalState& terminal = p.terminal;
    if (terminal.row == row && terminal.column == column) {
        return;
    }
    std::string best = cursorPosition(row, column);
    const auto consider = [&best](std::string candidate) {
        if (candidate.size() < best.size()) {
            best = std::move(candidate);
        }
    };
    // Re-sent cells from `from` up to the target, or nothing when one of them
    // needs another colour.
    const auto viaGap = [&](const std::string& before, int from) {
        if (from == column) {
            consider(before);
            return;
        }
        std::string gap = resentGap(p.next, terminal, row, from, column);
        if (!gap.empty()) {
            consider(before + gap);
        }
    };
    if (terminal.row != 0) {
        // Horizontal first: a carriage return or absolute column also ends a
        // pending wrap before any line feed.
        consider(cheapestHorizontal(terminal.column, column) + cheapestVertical(terminal.row, row));
        viaGap("\r" + cheapestVertical(terminal.row, row), 1);
        if (terminal.column != 0 && terminal.column < column) {
            viaGap(cheapestVertical(terminal.row, row), terminal.column);
        }
    }
    p.out += best;
    terminal.row = row;
    terminal.column = column;
}

// Changes the terminal's colours so that `cell` shows right, by naming only
// what differs or by a reset, whichever is shorter. Nobody can see a blank's
// foreground: a blank takes the one of `upcoming`, the next character to be
// sent in the same background, so that one needs no change of its own, or
// else keeps the present one.
void setAttribute(Painter& p, const Cell& cell, const Cell* upcoming = nullptr) {
    TerminalState& terminal = p.terminal;
    if (attributeFits(terminal, cell)) {
        return;
    }
    Attribute target = cell.attr;
    if (isBlankGlyph(glyphOf(cell)) && upcoming != nullptr) {
        target = Attribute::make(upcoming->attr.foreground(), cell.attr.background(), upcoming->attr.blinking());
    } else if (terminal.attributeKnown && isBlankGlyph(glyphOf(cell))) {
        target =
            Attribute::make(terminal.attribute.foreground(), cell.attr.background(), terminal.attribute.blinking());
    }
    const std::string foreground = foregroundCodes(target.foreground(), p.caps);
    const std::string background = backgroundCodes(target.background(), p.caps);
    std::string reset = "\x1b[0;";
    if (boldFor(target, p.caps)) {
        reset += "1;";
    }
    if (target.blinking()) {
        reset += "5;";
    }
    reset += foreground + ";" + background + "m";

    std::string best = reset;
    if (terminal.attributeKnown) {
        const Attribute now = terminal.attribute;
        std::string changes;
        auto add = [&changes](const std::string& codes) {
            changes += changes.empty() ? "\x1b[" : ";";
            changes += codes;
        };
        if (boldFor(now, p.caps) != boldFor(target, p.caps)) {
            add(boldFor(target, p.caps) ? "1" : "22");
        }
        if (now.blinking() != target.blinking()) {
            add(target.blinking() ? "5" : "25");
        }
        if (foregroundCodes(now.foreground(), p.caps) != foreground) {
            add(foreground);
        }
        if (backgroundCodes(now.background(), p.caps) != background) {
            add(background);
        }
        changes += 'm';
        if (changes.size() < best.size()) {
            best = std::move(changes);
        }
    }
    p.out += best;
    terminal.attributeKnown = true;
    terminal.attribute = target;
}

void setCursorVisibility(Painter& p, bool visible) {
    TerminalState& terminal = p.terminal;
    if (!p.caps.cursorVisibility || (terminal.cursorVisibilityKnown && terminal.cursorVisible == visible)) {
        return;
    }
    p.out += visible ? "\x1b[?25h" : "\x1b[?25l";
    terminal.cursorVisibilityKnown = true;
    terminal.cursorVisible = visible;
}

bool windowIsExact(const TerminalState& terminal) {
    return terminal.windowRows == kScreenRows && terminal.windowColumns == kScreenColumns;
}

bool isSpace(const Cell& cell) { return glyphOf(cell) == U' '; }

// Cell `column` of `row` needs sending: `shown` (null: nothing known) shows
// something else there.
bool needsSending(const Frame* shown, const Frame& next, int row, int column) {
    return shown == nullptr || !cellLooksSame(shown->at(row, column), next.at(row, column));
}

// The commonest background of the spaces of `frame` from `row`, `column` on.
int commonestBlankBackground(const Frame& frame, int row = 1, int column = 1) {
    std::array<int, 8> blanks{};
    for (; row <= kScreenRows; ++row, column = 1) {
        for (; column <= kScreenColumns; ++column) {
            const Cell& cell = frame.at(row, column);
            blanks[static_cast<std::size_t>(cell.attr.background())] += isSpace(cell) ? 1 : 0;
        }
    }
    return static_cast<int>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
}

// Clears the screen in `background` and returns what it then shows.
Frame clearScreen(Painter& p, int background) {
    Frame cleared;
    for (auto& cells : cleared.cells) {
        cells.fill(Cell{' ', Attribute::make(0, background, false)});
    }
    setAttribute(p, cleared.at(1, 1));
    p.out += "\x1b[H\x1b[2J";
    p.terminal.row = 1;
    p.terminal.column = 1;
    return cleared;
}

// The last column of the run of cells from `column` on that look like the
// one at `column`.
int alikeRunEnd(const Frame& next, int row, int column) {
    int end = column;
    while (end < kScreenColumns && cellLooksSame(next.at(row, end + 1), next.at(row, column))) {
        ++end;
    }
    return end;
}

// The next cell from `column` on in `row` that needs sending, when it is a
// character other than a blank in `background` with only blanks in that
// background to send before it; null otherwise.
const Cell* upcomingCharacter(const Frame* shown, const Frame& next, int row, int column, int background) {
    for (; column <= kScreenColumns; ++column) {
        if (!needsSending(shown, next, row, column)) {
            continue;
        }
        const Cell& cell = next.at(row, column);
        if (cell.attr.background() != background) {
            return nullptr;
        }
        if (!isBlankGlyph(glyphOf(cell))) {
            return &cell;
        }
    }
    return nullptr;
}

// Only characters of ASCII are repeated by count: some terminals that take
// the count repeat nothing after a character of more than one byte.
bool repeatable(char32_t glyph) { return glyph >= U' ' && glyph < U'\u007F'; }

// Sends the changed cell at `column` and returns the first column still to
// look at. Cells after it that look the same and need sending too go with it
// when that is shorter: a run of blanks erased (to the end of the line, or so
// many cells), or a run of one character sent once with a repeat count.
// Otherwise the cell goes alone.
int paintFrom(Painter& p, const Frame* shown, int row, int column) {
    const Cell& cell = p.next.at(row, column);
    const char32_t glyph = glyphOf(cell);
    const int end = alikeRunEnd(p.next, row, column);
    int last = end;  // the run's last cell that needs sending
    while (last > column && !needsSending(shown, p.next, row, last)) {
        --last;
    }
    const int count = last - column + 1;
    std::string text;
    appendUtf8(text, glyph);
    // Sending each cell costs its bytes and leaves the cursor after the run.
    const std::size_t writing = text.size() * static_cast<std::size_t>(count);
    const std::size_t repeating =
        p.caps.repeatCharacter && count > 1 && repeatable(glyph) ? text.size() + csiCount(count - 1, 'b').size() : 0;

    // Erasing leaves the cursor where it was, a move away from the next change.
    std::string erase;
    std::size_t erasing = 0;
    const bool toLineEnd = end == kScreenColumns && p.terminal.windowColumns == kScreenColumns;
    if (p.caps.backColourErase && isSpace(cell) && (toLineEnd || p.caps.eraseCharacters)) {
        bool laterChange = false;
        for (int at = last + 1; at <= kScreenColumns && !laterChange; ++at) {
            laterChange = needsSending(shown, p.next, row, at);
        }
        erase = toLineEnd ? std::string("\x1b[K") : csiCount(count, 'X');
        erasing = erase.size() + (laterChange && !toLineEnd ? csiCount(count, 'C').size() : 0);
    }

    moveCursor(p, row, column);
    setAttribute(p, cell, upcomingCharacter(shown, p.next, row, last + 1, cell.attr.background()));
    const std::size_t cheapestOther = repeating > 0 ? std::min(repeating, writing) : writing;
    if (erasing > 0 && erasing < cheapestOther) {
        p.out += erase;
        return toLineEnd ? kScreenColumns + 1 : last + 1;
    }
    p.out += text;
    if (repeating > 0 && repeating < writing) {
        p.out += csiCount(count - 1, 'b');
    } else {
        last = column;
    }
    // After the last column the terminal either waits to wrap or stands
    // beyond the screen: the column is not to be trusted.
    p.terminal.column = last < kScreenColumns ? last + 1 : 0;
    return last + 1;
}

// Where the painting of a frame stood when it came to a row's first change:
// the point from which erasing the rest of the screen may be tried.
struct RowStart {
    int row = 0;
    int column = 0;
    std::size_t bytes = 0;
    TerminalState terminal;
};

// Sends every cell of `next` from `row`, `column` on that `shown` (null:
// nothing known) does not show, noting each row's start in `starts`.
void paintChanges(Painter& p, const Frame* shown, int row = 1, int column = 1,
                  std::vector<RowStart>* starts = nullptr) {
    for (; row <= kScreenRows; ++row, column = 1) {
        bool first = true;
        while (column <= kScreenColumns) {
            if (!needsSending(shown, p.next, row, column)) {
                ++column;
                continue;
            }
            if (first && starts != nullptr) {
                starts->push_back({row, column, p.out.size(), p.terminal});
            }
            first = false;
            column = paintFrom(p, shown, row, column);
        }
    }
}

// Whether an erase from `start` to the end of the screen can come out
// shorter at all: it must set right more changed cells (blanks like `blank`)
// than it spoils cells that are right already (anything else).
bool eraseBelowMayPay(const Frame& shown, const Frame& next, const RowStart& start, const Cell& blank) {
    int gained = 0;
    int spoiled = 0;
    for (int row = start.row, column = start.column; row <= kScreenRows; ++row, column = 1) {
        for (; column <= kScreenColumns; ++column) {
            const bool right = !needsSending(&shown, next, row, column);
            const bool erasedRight = cellLooksSame(next.at(row, column), blank);
            gained += !right && erasedRight ? 1 : 0;
            spoiled += right && !erasedRight ? 1 : 0;
        }
    }
    return gained > spoiled;
}

// Paints the changes, or, where it comes out shorter, the changes up to the
// first change of some row, an erase of everything from there to the end of
// the screen in the commonest background of what remains, and what then
// still differs. From the top left corner that erase is a clear.
void paintChangesOrEraseBelow(Painter& p, const Frame& shown) {
    std::string plain;
    TerminalState plainTerminal = p.terminal;
    Painter plainPainter{plain, plainTerminal, p.caps, p.next};
    std::vector<RowStart> starts;
    paintChanges(plainPainter, &shown, 1, 1, &starts);

    std::string best = plain;
    TerminalState bestTerminal = plainTerminal;
    for (const RowStart& start : starts) {
        const int background = commonestBlankBackground(p.next, start.row, start.column);
        const Cell blank{' ', Attribute::make(0, background, false)};
        if (!eraseBelowMayPay(shown, p.next, start, blank)) {
            continue;
        }
        std::string erasing = plain.substr(0, start.bytes);
        TerminalState terminal = start.terminal;
        Painter painter{erasing, terminal, p.caps, p.next};
        Frame erased = shown;
        for (int row = start.row, column = start.column; row <= kScreenRows; ++row, column = 1) {
            for (; column <= kScreenColumns; ++column) {
                erased.at(row, column) = blank;
            }
        }
        moveCursor(painter, start.row, start.column);
        setAttribute(painter, blank);
        erasing += start.row == 1 && start.column == 1 ? "\x1b[2J" : "\x1b[J";
        paintChanges(painter, &erased, start.row, start.column);
        if (erasing.size() < best.size()) {
            best = std::move(erasing);
            bestTerminal = terminal;
        }
    }
    p.out += best;
    p.terminal = bestTerminal;
}

}  // namespace

std::string encodeFrame(const Frame* shown, const Frame& next, TerminalState& terminal,
                        const TerminalCapabilities& capabilities) {
    std::string out;
    Painter p{out, terminal, capabilities, next};
    if (!next.cursorVisible) {
        setCursorVisibility(p, false);  // before drawing, so it does not wander
    }
    const bool clearInColour = capabilities.backColourErase && windowIsExact(terminal);
    if (shown == nullptr && clearInColour) {
        // Unknown content on a window the game fills: clear it in the
        // frame's own background and paint the rest.
        const Frame cleared = clearScreen(p, commonestBlankBackground(next));
        paintChanges(p, &cleared);
    } else if (shown == nullptr) {
        // Unknown content: blank the whole terminal in its own colours (a
        // larger window keeps a plain margin), then paint every cell.
        out += "\x1b[0m\x1b[H\x1b[2J";
        terminal.row = 1;
        terminal.column = 1;
        terminal.attributeKnown = false;
        paintChanges(p, nullptr);
    } else if (clearInColour) {
        paintChangesOrEraseBelow(p, *shown);
    } else {
        paintChanges(p, shown);
    }
    if (next.cursorVisible) {
        moveCursor(p, next.cursorRow, next.cursorColumn);
        setCursorVisibility(p, true);
    }
    return out;
}

}  // namespace kavelmir

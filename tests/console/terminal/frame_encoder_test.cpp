// The frame encoder, replayed into a model terminal: what the terminal ends up
// showing must be the frame, and the bytes must stay few.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "console/cp437.hpp"
#include "console/terminal/frame_encoder.hpp"
#include "support/vt_screen.hpp"

namespace kavelmir {

namespace {

constexpr Attribute kNormal = Attribute::make(0, 7, false);

Frame blankFrame(Attribute attr = kNormal) {
    Frame frame;
    for (auto& row : frame.cells) {
        row.fill(Cell{' ', attr});
    }
    return frame;
}

void put(Frame& frame, int row, int column, std::string_view text, Attribute attr) {
    for (char c : text) {
        frame.at(row, column++) = Cell{static_cast<std::uint8_t>(c), attr};
    }
}

// A status panel like the game's: blue box, light grey elsewhere, text.
Frame panelFrame() {
    Frame frame = blankFrame();
    const Attribute box = Attribute::make(7, 1, false);
    put(frame, 1, 1, "Date 12-07-1996                         Hold  100", Attribute::make(1, 7, false));
    for (int row = 2; row <= 17; ++row) {
        for (int column = 1; column <= 80; ++column) {
            frame.at(row, column) = Cell{' ', box};
        }
        frame.at(row, 1).ch = 186;
        frame.at(row, 80).ch = 186;
    }
    for (int column = 2; column < 80; ++column) {
        frame.at(2, column).ch = 205;
        frame.at(17, column).ch = 205;
    }
    put(frame, 3, 4, "Cash         2,000", box);
    put(frame, 4, 4, "Debt         5,500", Attribute::make(4, 7, false));
    put(frame, 3, 40, "Downtown", Attribute::make(15, 1, false));
    return frame;
}

bool isBlank(const Cell& cell) { return cp437ToUnicode(cell.ch) == U' ' || cp437ToUnicode(cell.ch) == U'\u00A0'; }

// Where `vt` does not show `frame` as the player would see it: every cell,
// and the cursor while visible; "" when it does.
std::string differenceFrom(const VtScreen& vt, const Frame& frame) {
    if (!vt.unknown().empty()) {
        return "unknown sequence " + vt.unknown().front();
    }
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = frame.at(row, column);
            const VtCell& shown = vt.at(row, column);
            const bool same =
                shown.glyph == cp437ToUnicode(cell.ch) && shown.background == ansiColourIndex(cell.attr.background()) &&
                (isBlank(cell) ||
                 (shown.foreground == ansiColourIndex(cell.attr.foreground()) && shown.blink == cell.attr.blinking()));
            if (!same) {
                return "cell " + std::to_string(row) + "," + std::to_string(column);
            }
        }
    }
    if (vt.cursorVisible() != frame.cursorVisible) {
        return "cursor visibility";
    }
    if (frame.cursorVisible && (vt.cursorRow() != frame.cursorRow || vt.cursorColumn() != frame.cursorColumn)) {
        return "cursor at " + std::to_string(vt.cursorRow()) + "," + std::to_string(vt.cursorColumn());
    }
    return {};
}

void expectShows(const VtScreen& vt, const Frame& frame) { EXPECT_EQ(differenceFrom(vt, frame), ""); }

// Nothing outside the game's 80 x 25 has been touched: a larger window keeps a plain margin.
bool marginIsPlain(const VtScreen& vt) {
    for (int row = 1; row <= vt.rows(); ++row) {
        for (int column = row <= kScreenRows ? kScreenColumns + 1 : 1; column <= vt.columns(); ++column) {
            if (vt.at(row, column) != VtCell{}) {
                return false;
            }
        }
    }
    return true;
}

// The device's side: the encoder's bytes fed to a model terminal of the
// given size, which the encoder knows unless `sizeKnown` is false.
struct Replay {
    VtScreen vt{kScreenRows, kScreenColumns};
    TerminalState terminal;
    Frame shown;
    bool started = false;

    Replay() = default;
    Replay(int rows, int columns, bool sizeKnown = true) : vt(rows, columns) {
        if (sizeKnown) {
            terminal.windowRows = rows;
            terminal.windowColumns = columns;
        }
    }

    std::string show(const Frame& frame) {
        std::string bytes = encodeFrame(started ? &shown : nullptr, frame, terminal);
        vt.feed(bytes);
        shown = frame;
        started = true;
        return bytes;
    }
};

TEST(FrameEncoder, MapsEveryPcColourToItsAnsiColour) {
    const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    Frame frame = blankFrame();
    for (int colour = 0; colour < 16; ++colour) {
        put(frame, 1, 1 + colour, "X", Attribute::make(colour, colour & 7, false));
    }
    Replay replay;
    replay.show(frame);
    expectShows(replay.vt, frame);
    for (int colour = 0; colour < 16; ++colour) {
        SCOPED_TRACE(colour);
        EXPECT_EQ(replay.vt.at(1, 1 + colour).foreground, ansi[colour]);
        EXPECT_EQ(replay.vt.at(1, 1 + colour).background, ansi[colour & 7]);
    }
    // Bright colours are the 90s, never bold; the first colour set starts from a reset.
    Frame bright = blankFrame();
    put(bright, 1, 1, "X", Attribute::make(12, 1, false));
    TerminalState terminal;
    const std::string bytes = encodeFrame(nullptr, bright, terminal);
    EXPECT_NE(bytes.find("\x1b[0;91;44mX"), std::string::npos) << bytes;
}

TEST(FrameEncoder, FirstFrameClearsAndPaintsEveryCellWithoutScrolling) {
    const Frame frame = panelFrame();
    Replay replay;
    const std::string bytes = replay.show(frame);
    EXPECT_EQ(bytes.rfind("\x1b[?25l\x1b[0m\x1b[H\x1b[2J", 0), 0U) << bytes.substr(0, 20);
    expectShows(replay.vt, frame);
    EXPECT_EQ(replay.vt.scrolls(), 0);

    // In a larger window the game sits at the top left and the rest stays plain.
    VtScreen large(30, 100);
    TerminalState terminal;
    large.feed(encodeFrame(nullptr, frame, terminal));
    EXPECT_EQ(large.text(3, 1, 80), replay.vt.text(3));
    EXPECT_EQ(large.at(3, 81), VtCell{});
    EXPECT_EQ(large.at(26, 1), VtCell{});
    EXPECT_EQ(large.scrolls(), 0);
}

TEST(FrameEncoder, UnchangedFrameSendsNothing) {
    Frame frame = panelFrame();
    Replay replay;
    replay.show(frame);
    EXPECT_EQ(replay.show(frame), "");
    frame.cursorVisible = true;
    frame.cursorRow = 19;
    frame.cursorColumn = 5;
    replay.show(frame);
    EXPECT_EQ(replay.show(frame), "");
}

TEST(FrameEncoder, SingleChangedCellIsOneMoveAndOneGlyph) {
    Frame frame = panelFrame();
    Replay replay;
    replay.show(frame);
    frame.at(10, 40).ch = 'Z';  // in the box: at most a background to set
    const std::string bytes = replay.show(frame);
    EXPECT_EQ(bytes.rfind("\x1b[10;40H", 0), 0U) << bytes;
    EXPECT_EQ(bytes.back(), 'Z');
    EXPECT_LE(bytes.size(), 14U) << bytes;
    expectShows(replay.vt, frame);

    // A change of foreground alone names only the foreground.
    frame.at(10, 40).attr = Attribute::make(15, 1, false);
    EXPECT_EQ(replay.show(frame), "\b\x1b[97mZ");
    expectShows(replay.vt, frame);
}

TEST(FrameEncoder, BlankCellsInAnotherForegroundLookTheSameAndCostNothing) {
    Frame frame = blankFrame(Attribute::make(1, 7, false));
    Replay replay;
    replay.show(frame);
    EXPECT_EQ(replay.show(blankFrame(Attribute::make(0, 7, false))), "");
    EXPECT_NE(replay.show(blankFrame(Attribute::make(0, 1, false))), "");
    expectShows(replay.vt, blankFrame(Attribute::make(0, 1, false)));
}

TEST(FrameEncoder, BlinkingIsSgr5AndEndsWithSgr25OrAReset) {
    Frame frame = blankFrame();
    Replay replay;
    replay.show(frame);
    put(frame, 19, 1, "Bang!", Attribute::make(15, 7, true));
    const std::string on = replay.show(frame);
    EXPECT_NE(on.find("5;97"), std::string::npos) << on;
    expectShows(replay.vt, frame);
    put(frame, 19, 1, "Bang!", Attribute::make(15, 7, false));
    const std::string off = replay.show(frame);
    EXPECT_TRUE(off.find("\x1b[25m") != std::string::npos || off.find("\x1b[0;") != std::string::npos) << off;
    expectShows(replay.vt, frame);
}

TEST(FrameEncoder, EveryByteIsSentAsItsGlyphNeverAsAControl) {
    Frame frame = blankFrame();
    for (int code = 0; code < 256; ++code) {
        frame.at(1 + code / 80, 1 + code % 80).ch = static_cast<std::uint8_t>(code);
    }
    Replay replay;
    replay.show(frame);
    expectShows(replay.vt, frame);  // the model records any control it is sent
    EXPECT_EQ(replay.vt.text(1, 1, 4), "\u0020\u263A\u263B\u2665");
    EXPECT_EQ(replay.vt.at(1, 28).glyph, U'\u2190');  // byte 27, Esc
    EXPECT_EQ(replay.vt.at(2, 48).glyph, U'\u2302');  // byte 127
    EXPECT_EQ(replay.vt.at(2, 76).glyph, U'\u00A2');  // byte 155, CSI among the C1 controls
    EXPECT_EQ(replay.vt.scrolls(), 0);
}

TEST(FrameEncoder, CursorIsShownWherePlacedAndHiddenFirst) {
    Frame frame = panelFrame();
    Replay replay;
    replay.show(frame);
    frame.cursorVisible = true;
    frame.cursorRow = 19;
    frame.cursorColumn = 5;
    EXPECT_EQ(replay.show(frame), "\x1b[19;5H\x1b[?25h");
    // A typed character: the cursor moves on with it, nothing more to say.
    put(frame, 19, 5, "7", kNormal);
    frame.cursorColumn = 6;
    EXPECT_EQ(replay.show(frame), "\x1b[30m7");
    expectShows(replay.vt, frame);
    // While a wrap is pending the cursor stands on column 80.
    frame.cursorRow = 25;
    frame.cursorColumn = 80;
    replay.show(frame);
    expectShows(replay.vt, frame);
    frame.cursorVisible = false;
    put(frame, 20, 1, "x", kNormal);
    const std::string hidden = replay.show(frame);
    EXPECT_EQ(hidden.rfind("\x1b[?25l", 0), 0U) << hidden;
    expectShows(replay.vt, frame);
}

// Random edits of every kind over thousands of frames, on a window the
// encoder knows to be exactly 80 x 25 (so it may erase to the line's end and
// clear in colour), on a larger one and on one whose size it does not know:
// the model must always show the frame, never scroll, keep a larger window's
// margin plain, and a frame with N visible changes costs well under 10 N bytes.
TEST(FrameEncoder, RandomFramesAlwaysReproduceTheFrameCheaply) {
    struct Window {
        const char* name;
        int rows;
        int columns;
        bool sizeKnown;
    };
    for (const Window& window :
         {Window{"exact", 25, 80, true}, Window{"larger", 30, 100, true}, Window{"size unknown", 25, 80, false}}) {
        SCOPED_TRACE(window.name);
        std::mt19937 random(12345);
        auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        auto anyAttribute = [&pick] { return Attribute::make(pick(16), pick(8), pick(8) == 0); };
        Replay replay(window.rows, window.columns, window.sizeKnown);
        Frame frame = panelFrame();
        replay.show(frame);
        long totalBytes = 0;
        long totalChanged = 0;
        for (int round = 0; round < 3000; ++round) {
            const Frame before = frame;
            if (round % 97 == 0) {
                frame = blankFrame(Attribute::make(pick(16), pick(8), false));  // a screen cleared in a colour
            }
            const int edits = 1 + pick(round % 10 == 0 ? 400 : 12);
            for (int e = 0; e < edits; ++e) {
                const int row = 1 + pick(25);
                const int column = 1 + pick(80);
                Cell& cell = frame.at(row, column);
                switch (pick(7)) {
                case 0: cell.ch = static_cast<std::uint8_t>(pick(256)); break;
                case 1: cell.attr = anyAttribute(); break;
                case 2: cell = Cell{' ', Attribute::make(pick(16), 7, false)}; break;
                case 3: cell = Cell{static_cast<std::uint8_t>('A' + pick(26)), kNormal}; break;
                case 4: {  // a run of blanks, often to the end of the row
                    const Cell blank{pick(2) == 0 ? std::uint8_t{' '} : std::uint8_t{0}, anyAttribute()};
                    const int end = pick(2) == 0 ? 80 : std::min(80, column + pick(30));
                    for (int c = column; c <= end; ++c) {
                        frame.at(row, c) = blank;
                    }
                    break;
                }
                case 5: {  // a word of CP437 glyphs in one colour
                    const Attribute attr = anyAttribute();
                    for (int c = column; c <= std::min(80, column + pick(12)); ++c) {
                        frame.at(row, c) = Cell{static_cast<std::uint8_t>(pick(256)), attr};
                    }
                    break;
                }
                default:  // the last cell of the screen
                    frame.at(25, 80) = Cell{static_cast<std::uint8_t>(pick(256)), anyAttribute()};
                    break;
                }
            }
            frame.cursorVisible = pick(2) == 0;
            frame.cursorRow = 1 + pick(25);
            frame.cursorColumn = 1 + pick(80);
            const std::string bytes = replay.show(frame);
            ASSERT_EQ(differenceFrom(replay.vt, frame), "") << "round " << round;
            ASSERT_EQ(replay.vt.scrolls(), 0) << "round " << round;
            ASSERT_TRUE(marginIsPlain(replay.vt)) << "round " << round;
            int changed = 0;
            for (int row = 1; row <= 25; ++row) {
                for (int column = 1; column <= 80; ++column) {
                    changed += before.at(row, column) != frame.at(row, column) ? 1 : 0;
                }
            }
            totalBytes += static_cast<long>(bytes.size());
            totalChanged += changed;
        }
        EXPECT_LT(totalBytes, totalChanged * 10);
    }
}

// Blanks that replace text are erased in their background when that is
// shorter than sending them: to the line's end on a window exactly 80 wide,
// by a count elsewhere (a larger window's margin stays plain); a few blanks
// are sent as they are.
TEST(FrameEncoder, BlankRunsAreErasedWhenThatIsShorter) {
    struct Case {
        const char* name;
        int columns;
        int from;
        int to;
        const char* sent;     // must be among the bytes
        const char* notSent;  // must not be
        std::size_t most;     // bytes at most
    };
    const Case cases[] = {
        {"whole row, exact window", 80, 1, 80, "\x1b[K", "X", 10},
        {"whole row, larger window", 100, 1, 80, "\x1b[73X", "\x1b[K", 12},
        {"text before a kept word", 80, 1, 60, "\x1b[60X", "\x1b[K", 12},
        {"three cells", 80, 5, 7, "   ", "X", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame = blankFrame();
        put(frame, 20, 1, std::string(60, 'x'), kNormal);
        put(frame, 20, 70, "kept", kNormal);
        put(frame, 22, 1, "below", kNormal);
        Replay replay(25, c.columns);
        replay.show(frame);
        for (int column = c.from; column <= c.to; ++column) {
            frame.at(20, column) = Cell{' ', kNormal};
        }
        const std::string bytes = replay.show(frame);
        expectShows(replay.vt, frame);
        EXPECT_TRUE(marginIsPlain(replay.vt));
        EXPECT_NE(bytes.find(c.sent), std::string::npos) << bytes;
        EXPECT_EQ(bytes.find(c.notSent), std::string::npos) << bytes;
        EXPECT_LE(bytes.size(), c.most) << bytes;
    }
}

// A screen that turns mostly into one colour of blank, like the high-score
// table on blue, is cleared in that colour and only the rest is painted. On a
// larger window, or one of unknown size, nothing is cleared in colour.
TEST(FrameEncoder, ScreenOfMostlyOneBlankIsClearedInItsColour) {
    Frame table = blankFrame(Attribute::make(14, 1, false));
    put(table, 1, 29, "H I G H   S C O R E S", Attribute::make(14, 1, false));
    put(table, 4, 12, "$798,387          12-05-1996", Attribute::make(15, 1, false));
    struct Case {
        const char* name;
        int rows;
        int columns;
        bool sizeKnown;
        bool cleared;
    };
    for (const Case& c : {Case{"exact", 25, 80, true, true}, Case{"larger", 30, 100, true, false},
                          Case{"size unknown", 25, 80, false, false}}) {
        SCOPED_TRACE(c.name);
        Replay replay(c.rows, c.columns, c.sizeKnown);
        replay.show(panelFrame());
        const std::string bytes = replay.show(table);
        expectShows(replay.vt, table);
        EXPECT_TRUE(marginIsPlain(replay.vt));
        EXPECT_EQ(bytes.find("\x1b[2J") != std::string::npos, c.cleared) << bytes;
        if (c.cleared) {
            EXPECT_LT(bytes.size(), 100U) << bytes;
        }
    }
}

// On a window of the game's size the first frame starts from a screen
// cleared in its commonest blank (the blue of the status box here), so only
// the rest has to be painted.
TEST(FrameEncoder, FirstFrameOnAWindowOfTheGamesSizeStartsFromItsCommonestBlank) {
    const Frame frame = panelFrame();
    Replay replay(25, 80);
    const std::string bytes = replay.show(frame);
    EXPECT_EQ(bytes.rfind("\x1b[?25l\x1b[0;30;44m\x1b[H\x1b[2J", 0), 0U) << bytes.substr(0, 30);
    expectShows(replay.vt, frame);
    EXPECT_EQ(replay.vt.scrolls(), 0);
    EXPECT_LT(bytes.size(), 1000U);  // painting every cell takes more than 2000
}

TEST(FrameEncoder, ShortUnchangedGapIsResentInsteadOfMoved) {
    Frame frame = blankFrame();
    put(frame, 5, 1, "abcdef", kNormal);
    Replay replay;
    replay.show(frame);
    put(frame, 5, 1, "Abc", kNormal);
    frame.at(5, 4).ch = 'D';
    EXPECT_EQ(replay.show(frame), "\x1b[5HAbcD");
    expectShows(replay.vt, frame);
}

}  // namespace

}  // namespace kavelmir

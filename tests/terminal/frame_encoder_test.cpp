// The frame encoder, replayed into a model terminal: what the terminal ends up
// showing must be the frame, and the bytes must stay few.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/cp437.hpp"
#include "console/terminal_encoder.hpp"
#include "terminal/vt_screen.hpp"

namespace {

// Builds frames, turns them into bytes with encodeFrame and feeds those to a VtScreen, then checks
// both the picture on that model and the bytes themselves. Replay holds what must carry over
// between frames, so a test shows its frames in order on one Replay. expectShows judges the
// picture as a player sees it, while checks on the returned string pin down cost and exact
// sequences. Attributes are given as foreground, background and blink, in PC colour numbers.
constexpr Attribute kNormal = Attribute::make(0, 7, false);

Frame blankFrame(Attribute attr = kNormal) {
    Frame frame;
    for (auto& row : frame.cells) {
        row.fill(Cell{' ', attr});
    }
    return frame;
}

// Rows and columns count from 1. The column simply runs on, with no wrap or clipping, so the text
// must fit in what is left of the row.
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
    // Codes 205 and 186 are the double horizontal and vertical lines of code page 437. This loop
    // stops short of columns 1 and 80, so the side glyphs set above stay in place there.
    for (int column = 2; column < 80; ++column) {
        frame.at(2, column).ch = 205;
        frame.at(17, column).ch = 205;
    }
    put(frame, 3, 4, "Cash         2,000", box);
    put(frame, 4, 4, "Debt         5,500", Attribute::make(4, 7, false));
    put(frame, 3, 40, "Downtown", Attribute::make(15, 1, false));
    return frame;
}

// Compares the mapped glyph, not the byte, because several codes look empty: 0 and 32 map to a
// space, 255 to a no-break space.
bool isBlank(const Cell& cell) { return cp437ToUnicode(cell.ch) == U' ' || cp437ToUnicode(cell.ch) == U'\u00A0'; }

// Every cell of `frame` as the player sees it on `vt`; the cursor too while visible.
void expectShows(const VtScreen& vt, const Frame& frame) {
    // A fatal assertion leaves only this helper, not the test that called it, so a test goes on to
    // its next step after a mismatch here.
    ASSERT_TRUE(vt.unknown().empty()) << vt.unknown().front();
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = frame.at(row, column);
            const VtCell& shown = vt.at(row, column);
            ASSERT_EQ(shown.glyph, cp437ToUnicode(cell.ch)) << row << "," << column;
            ASSERT_EQ(shown.background, ansiColourIndex(cell.attr.background())) << row << "," << column;
            // A blank shows only its background. The encoder may therefore leave foreground and
            // blink unsent for it, and the model's values for those can rightly differ from the
            // frame's.
            if (!isBlank(cell)) {
                ASSERT_EQ(shown.foreground, ansiColourIndex(cell.attr.foreground())) << row << "," << column;
                ASSERT_EQ(shown.blink, cell.attr.blinking()) << row << "," << column;
            }
        }
    }
    ASSERT_EQ(vt.cursorVisible(), frame.cursorVisible);
    // A hidden cursor may stand anywhere, so its position counts only while it is visible.
    if (frame.cursorVisible) {
        EXPECT_EQ(vt.cursorRow(), frame.cursorRow);
        EXPECT_EQ(vt.cursorColumn(), frame.cursorColumn);
    }
}

// Couples one model terminal with the encoder's memory of it. The terminal state, the last frame
// and the model must advance together; encoding a frame without feeding its bytes would make later
// differences wrong.
struct Replay {
    VtScreen vt{kScreenRows, kScreenColumns};
    TerminalState terminal;
    Frame shown;
    bool started = false;

    std::string show(const Frame& frame) {
        // The first call passes no previous frame, which asks for a full paint. Later calls encode
        // against the last frame shown, so this must run before that frame is overwritten below.
        std::string bytes = encodeFrame(started ? &shown : nullptr, frame, terminal);
        vt.feed(bytes);
        shown = frame;
        started = true;
        return bytes;
    }
};

TEST(FrameEncoder, MapsEveryPcColourToItsAnsiColour) {
    // PC colours hold blue in bit 0 and red in bit 2, ANSI the reverse, so 1 becomes 4 and 6
    // becomes 3, while bright colours keep their added 8. The table is written out because
    // expectShows relies on ansiColourIndex and could not notice a wrong mapping there.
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
    // Colour 12 maps to 9, bright red, sent as 91; background 1 maps to 4, sent as 44.
    EXPECT_NE(bytes.find("\x1b[0;91;44mX"), std::string::npos) << bytes;
}

TEST(FrameEncoder, FirstFrameClearsAndPaintsEveryCellWithoutScrolling) {
    const Frame frame = panelFrame();
    Replay replay;
    const std::string bytes = replay.show(frame);
    // Finding the text at position 0 makes this a prefix check: hide the cursor, reset attributes,
    // go home, erase. The reset precedes the erase because many terminals erase with the current
    // background.
    EXPECT_EQ(bytes.rfind("\x1b[?25l\x1b[0m\x1b[H\x1b[2J", 0), 0U) << bytes.substr(0, 20);
    expectShows(replay.vt, frame);
    EXPECT_EQ(replay.vt.scrolls(), 0);

    // In a larger window the game sits at the top left and the rest stays plain.
    VtScreen large(30, 100);
    TerminalState terminal;
    large.feed(encodeFrame(nullptr, frame, terminal));
    EXPECT_EQ(large.text(3, 1, 80), replay.vt.text(3));
    // These are the first cells beyond the frame, right of column 80 and below row 25. They must
    // still equal an untouched cell.
    EXPECT_EQ(large.at(3, 81), VtCell{});
    EXPECT_EQ(large.at(26, 1), VtCell{});
    EXPECT_EQ(large.scrolls(), 0);
}

TEST(FrameEncoder, UnchangedFrameSendsNothing) {
    Frame frame = panelFrame();
    Replay replay;
    replay.show(frame);
    EXPECT_EQ(replay.show(frame), "");
    // Repeats the check with a visible cursor, which must be neither hidden nor placed again when
    // nothing changed.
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
    // The move takes 8 bytes, a background such as ESC[44m takes 5 and the glyph 1, which gives
    // 14.
    EXPECT_LE(bytes.size(), 14U) << bytes;
    expectShows(replay.vt, frame);

    // A change of foreground alone names only the foreground.
    frame.at(10, 40).attr = Attribute::make(15, 1, false);
    // After the Z the cursor stands on column 41, so one backspace reaches column 40 more cheaply
    // than an address. Background 1 is already set, leaving only 97 for colour 15.
    EXPECT_EQ(replay.show(frame), "\b\x1b[97mZ");
    expectShows(replay.vt, frame);
}

TEST(FrameEncoder, BlankCellsInAnotherForegroundLookTheSameAndCostNothing) {
    Frame frame = blankFrame(Attribute::make(1, 7, false));
    Replay replay;
    replay.show(frame);
    EXPECT_EQ(replay.show(blankFrame(Attribute::make(0, 7, false))), "");
    // Here the background goes from 7 to 1, which shows even on blanks and has to be sent.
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
        // Lays the codes out 80 to a row: code 155 lands on row 2, column 76, since 155 - 80 + 1
        // is 76.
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
    // Printing the 7 carries the terminal's cursor from column 5 to 6, just where the frame wants
    // it, so no move follows. The background already fits and only the black foreground is named.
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
    // Hiding comes ahead of the repainting, so the cursor is not seen jumping about.
    EXPECT_EQ(hidden.rfind("\x1b[?25l", 0), 0U) << hidden;
    expectShows(replay.vt, frame);
}

// Random edits of every kind, on an exact and on a larger window: the model
// must always show the frame, and a frame with N visible changes costs well
// under 10 N bytes.
TEST(FrameEncoder, RandomEditsAlwaysReproduceTheFrameCheaply) {
    for (const auto& [rows, columns] : {std::pair{25, 80}, std::pair{30, 100}}) {
        SCOPED_TRACE(columns);
        // Seeded anew for each window size, so both sizes go through the same edits.
        std::mt19937 random(12345);
        auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        Replay replay;
        replay.vt = VtScreen(rows, columns);
        Frame frame = panelFrame();
        replay.show(frame);
        long totalBytes = 0;
        long totalChanged = 0;
        for (int round = 0; round < 300; ++round) {
            const Frame before = frame;
            // Every tenth round, starting with round 0, makes up to 400 edits and the others at
            // most 12, which covers both dense repaints and scattered single cells.
            const int edits = 1 + pick(round % 10 == 0 ? 400 : 12);
            for (int e = 0; e < edits; ++e) {
                Cell& cell = frame.at(1 + pick(25), 1 + pick(80));
                switch (pick(4)) {
                    case 0: cell.ch = static_cast<std::uint8_t>(pick(256)); break;
                    case 1: cell.attr = Attribute::make(pick(16), pick(8), pick(8) == 0); break;
                    case 2: cell = Cell{' ', Attribute::make(pick(16), 7, false)}; break;
                    default: cell = Cell{static_cast<std::uint8_t>('A' + pick(26)), kNormal}; break;
                }
            }
            frame.cursorVisible = pick(2) == 0;
            frame.cursorRow = 1 + pick(25);
            frame.cursorColumn = 1 + pick(80);
            const std::string bytes = replay.show(frame);
            expectShows(replay.vt, frame);
            ASSERT_EQ(replay.vt.scrolls(), 0);
            int changed = 0;
            for (int row = 1; row <= 25; ++row) {
                for (int column = 1; column <= 80; ++column) {
                    // Counts cells that end up different, not edits made, since two edits may hit
                    // the same cell or leave it as it was.
                    changed += before.at(row, column) != frame.at(row, column) ? 1 : 0;
                }
            }
            totalBytes += static_cast<long>(bytes.size());
            totalChanged += changed;
        }
        // The limit holds over all 300 rounds together, because a lone change with its move and
        // colour can cost more than 10 bytes. The first full paint is not counted.
        EXPECT_LT(totalBytes, totalChanged * 10);
    }
}

TEST(FrameEncoder, ShortUnchangedGapIsResentInsteadOfMoved) {
    Frame frame = blankFrame();
    put(frame, 5, 1, "abcdef", kNormal);
    Replay replay;
    replay.show(frame);
    put(frame, 5, 1, "Abc", kNormal);
    frame.at(5, 4).ch = 'D';
    // Only columns 1 and 4 differ. Resending b and c costs 2 bytes, less than any cursor sequence
    // that would skip them. The move leaves out the column because it defaults to 1.
    EXPECT_EQ(replay.show(frame), "\x1b[5HAbcD");
    expectShows(replay.vt, frame);
}

}  // namespace

// The frame encoder, replayed into a model terminal: what the terminal ends up
// showing must be the frame, and the bytes must stay few.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.hpp"
#include "console/terminal/colour_codes.hpp"
#include "console/terminal/frame_encoder.hpp"
#include "support/vt_screen.hpp"

namespace kavelmir {

namespace {

constexpr Attribute kNormal = Attribute::make(0, 7, false);

// A terminal that erases in colour and by count, in 16 colours, but has no
// repeat: what most of the tests below assume.
constexpr TerminalCapabilities kErasing{true, 16, true, false, true, Palette::terminal};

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

// The colour the model terminal shows for a PC colour.
int shownColour(int pcColour, const TerminalCapabilities& caps) {
    return caps.palette == Palette::vga ? vtDirectColour(vgaColour(pcColour)) : ansiColourIndex(pcColour);
}

// Where `vt` does not show `frame` as the player would see it: every cell,
// and the cursor while visible (and its visibility, where the terminal can
// switch it); "" when it does.
std::string differenceFrom(const VtScreen& vt, const Frame& frame, const TerminalCapabilities& caps = kErasing) {
    if (!vt.unknown().empty()) {
        return "unknown sequence " + vt.unknown().front();
    }
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = frame.at(row, column);
            const VtCell& shown = vt.at(row, column);
            const bool same = shown.glyph == cp437ToUnicode(cell.ch) &&
                              shown.background == shownColour(cell.attr.background(), caps) &&
                              (isBlank(cell) || (shown.foreground == shownColour(cell.attr.foreground(), caps) &&
                                                 shown.blink == cell.attr.blinking()));
            if (!same) {
                return "cell " + std::to_string(row) + "," + std::to_string(column);
            }
        }
    }
    if (caps.cursorVisibility && vt.cursorVisible() != frame.cursorVisible) {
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
    TerminalCapabilities caps = kErasing;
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
    // An exact window on a terminal that can do what `capabilities` say (and
    // no more: without back-colour erase the model erases in its own colours).
    explicit Replay(const TerminalCapabilities& capabilities)
        : caps(capabilities), vt(kScreenRows, kScreenColumns, capabilities.backColourErase) {
        terminal.windowRows = kScreenRows;
        terminal.windowColumns = kScreenColumns;
    }

    std::string show(const Frame& frame) {
        std::string bytes = encodeFrame(started ? &shown : nullptr, frame, terminal, caps);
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
    const std::string bytes = encodeFrame(nullptr, bright, terminal, kErasing);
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
    large.feed(encodeFrame(nullptr, frame, terminal, kErasing));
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

// One round of random edits of every kind: glyphs, colours, blanks and runs
// of blanks, words, the last cell, now and then a screen cleared in a colour
// or hundreds of edits at once, and the cursor anywhere. With `runs`, runs of
// one character too.
void editAtRandom(Frame& frame, std::mt19937& random, int round, bool runs) {
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto anyAttribute = [&pick] { return Attribute::make(pick(16), pick(8), pick(8) == 0); };
    if (round % 97 == 0) {
        frame = blankFrame(Attribute::make(pick(16), pick(8), false));  // a screen cleared in a colour
    }
    const int edits = 1 + pick(round % 10 == 0 ? 400 : 12);
    for (int e = 0; e < edits; ++e) {
        const int row = 1 + pick(25);
        const int column = 1 + pick(80);
        Cell& cell = frame.at(row, column);
        switch (pick(runs ? 8 : 7)) {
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
        case 6:  // the last cell of the screen
            frame.at(25, 80) = Cell{static_cast<std::uint8_t>(pick(256)), anyAttribute()};
            break;
        default: {  // a run of one character, ASCII or not, often to the end of the row
            const Cell one{static_cast<std::uint8_t>(pick(2) == 0 ? 'A' + pick(3) : 205), anyAttribute()};
            const int end = pick(2) == 0 ? 80 : std::min(80, column + pick(30));
            for (int c = column; c <= end; ++c) {
                frame.at(row, c) = one;
            }
            break;
        }
        }
    }
    frame.cursorVisible = pick(2) == 0;
    frame.cursorRow = 1 + pick(25);
    frame.cursorColumn = 1 + pick(80);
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
        Replay replay(window.rows, window.columns, window.sizeKnown);
        Frame frame = panelFrame();
        replay.show(frame);
        long totalBytes = 0;
        long totalChanged = 0;
        for (int round = 0; round < 3000; ++round) {
            const Frame before = frame;
            editAtRandom(frame, random, round, false);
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

// The SGR parameter lists in `bytes`, and the final letters of all its CSI
// sequences.
struct Sequences {
    std::vector<std::vector<int>> sgr;
    std::string finals;
};

Sequences sequencesIn(std::string_view bytes) {
    Sequences found;
    for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        while (end < bytes.size() &&
               ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';' || bytes[end] == '?')) {
            ++end;
        }
        if (end >= bytes.size()) {
            break;
        }
        found.finals += bytes[end];
        if (bytes[end] == 'm') {
            std::vector<int> codes;
            int code = 0;
            for (std::size_t k = at + 2; k <= end; ++k) {
                if (bytes[k] == ';' || k == end) {
                    codes.push_back(code);
                    code = 0;
                } else {
                    code = code * 10 + (bytes[k] - '0');
                }
            }
            found.sgr.push_back(codes);
        }
    }
    return found;
}

// What a terminal without a capability must never be sent.
std::string forbiddenFor(const TerminalCapabilities& caps, std::string_view bytes) {
    const Sequences found = sequencesIn(bytes);
    if (!caps.eraseCharacters && found.finals.find('X') != std::string::npos) {
        return "an erase by count";
    }
    if (!caps.repeatCharacter && found.finals.find('b') != std::string::npos) {
        return "a repeat";
    }
    if (!caps.cursorVisibility && bytes.find("\x1b[?25") != std::string_view::npos) {
        return "a cursor switch";
    }
    for (const auto& codes : found.sgr) {
        for (std::size_t k = 0; k < codes.size(); ++k) {
            const int code = codes[k];
            if (code == 38 || code == 48) {
                if (caps.palette != Palette::vga || k + 4 >= codes.size() || codes[k + 1] != 2) {
                    return "an extended colour";
                }
                k += 4;
            } else if (caps.palette == Palette::vga && ((code >= 30 && code <= 47) || code >= 90)) {
                return "an indexed colour with the PC palette";
            } else if (caps.colours < 16 && code >= 90) {
                return "a bright colour on 8 colours";
            } else if ((caps.colours >= 16 || caps.palette == Palette::vga) && (code == 1 || code == 22)) {
                return "bold where colours are enough";
            }
        }
    }
    return {};
}

// The random frames again, on terminals of every kind the database knows:
// each is sent only what it can do, and its model (erasing in the terminal's
// own colours where erased cells do not take the background) shows every
// frame exactly, runs of one character included.
TEST(FrameEncoder, EveryKindOfTerminalShowsEveryFrameWithWhatItCanDo) {
    struct Kind {
        const char* name;
        TerminalCapabilities caps;
    };
    const Kind kinds[] = {
        {"xterm-256color", {true, 256, true, true, true, Palette::terminal}},
        {"screen", {false, 8, false, false, true, Palette::terminal}},
        {"linux", {true, 8, true, false, true, Palette::terminal}},
        {"a type the database lacks", kConservativeCapabilities},
        {"the PC palette", {true, 256, true, true, true, Palette::vga}},
        {"the PC palette on 8 colours without erasing", {false, 8, false, false, true, Palette::vga}},
        {"no cursor switching", {true, 16, true, true, false, Palette::terminal}},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::mt19937 random(4242);
        Replay replay(kind.caps);
        Frame frame = panelFrame();
        ASSERT_EQ(forbiddenFor(kind.caps, replay.show(frame)), "");
        for (int round = 0; round < 1500; ++round) {
            editAtRandom(frame, random, round, true);
            const std::string bytes = replay.show(frame);
            ASSERT_EQ(differenceFrom(replay.vt, frame, kind.caps), "") << "round " << round;
            ASSERT_EQ(forbiddenFor(kind.caps, bytes), "") << "round " << round;
            ASSERT_EQ(replay.vt.scrolls(), 0) << "round " << round;
        }
    }
}

// Without back-colour erase nothing is erased in a colour: a cleared screen
// starts from the terminal's own colours and every blank is written.
TEST(FrameEncoder, WithoutBackColourEraseBlanksAreWrittenNotErased) {
    Frame table = blankFrame(Attribute::make(14, 1, false));
    put(table, 1, 29, "H I G H   S C O R E S", Attribute::make(14, 1, false));
    struct Case {
        const char* name;
        bool backColourErase;
        std::size_t most;
    };
    for (const Case& c : {Case{"back-colour erase", true, 100}, Case{"none", false, 4000}}) {
        SCOPED_TRACE(c.name);
        TerminalCapabilities caps = kErasing;
        caps.backColourErase = c.backColourErase;
        Replay replay(caps);
        const std::string first = replay.show(panelFrame());
        expectShows(replay.vt, panelFrame());
        EXPECT_EQ(first.find("\x1b[0;30;44m\x1b[H\x1b[2J") != std::string::npos, c.backColourErase) << first;
        const std::string bytes = replay.show(table);
        EXPECT_EQ(differenceFrom(replay.vt, table, caps), "");
        EXPECT_LE(bytes.size(), c.most);
        const std::string finals = sequencesIn(bytes).finals;
        EXPECT_EQ(finals.find_first_of("JKX") != std::string::npos, c.backColourErase) << bytes;
    }
}

TEST(FrameEncoder, OnEightColoursBrightForegroundsAreBold) {
    const TerminalCapabilities linux{true, 8, true, false, true, Palette::terminal};
    Replay replay(linux);
    Frame frame = blankFrame(Attribute::make(7, 1, false));
    EXPECT_EQ(replay.show(frame), "\x1b[?25l\x1b[0;30;44m\x1b[H\x1b[2J");
    put(frame, 10, 40, "Z", Attribute::make(15, 1, false));  // white: light grey in bold
    EXPECT_EQ(replay.show(frame), "\x1b[10;40H\x1b[1;37mZ");
    put(frame, 10, 41, "Y", Attribute::make(7, 1, false));  // light grey
    EXPECT_EQ(replay.show(frame), "\x1b[22mY");
    put(frame, 10, 42, "X", Attribute::make(12, 1, false));  // light red: red in bold
    EXPECT_EQ(replay.show(frame), "\x1b[1;31mX");
    put(frame, 10, 43, "W", Attribute::make(4, 1, true));  // blinking red
    EXPECT_EQ(replay.show(frame), "\x1b[22;5mW");
    EXPECT_EQ(differenceFrom(replay.vt, frame, linux), "");
    EXPECT_TRUE(replay.vt.at(10, 40).bold);
    EXPECT_EQ(replay.vt.at(10, 42).foreground, 9);  // the bright red the player sees
}

// The PC palette sends each colour as its 24-bit value, brown as #AA5500,
// and blinking stays blinking.
TEST(FrameEncoder, PcPaletteSendsTheColoursAsTwentyFourBitValues) {
    TerminalCapabilities vga = kErasing;
    vga.palette = Palette::vga;
    Frame frame = blankFrame();
    put(frame, 1, 1, "B", Attribute::make(6, 7, false));
    put(frame, 1, 2, "W", Attribute::make(15, 1, true));
    TerminalState terminal;
    const std::string bytes = encodeFrame(nullptr, frame, terminal, vga);
    EXPECT_NE(bytes.find("38;2;170;85;0;48;2;170;170;170mB"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("5;38;2;255;255;255;48;2;0;0;170mW"), std::string::npos) << bytes;
    const std::uint32_t vgaColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                          0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                          0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(vgaColour(colour), vgaColours[colour]) << colour;
    }
}

// A run of one ASCII character is sent once with a repeat count where the
// terminal repeats; other characters (some terminals repeat only ASCII) and
// terminals without the repeat get every cell.
TEST(FrameEncoder, RunsOfOneAsciiCharacterAreRepeatedByCount) {
    struct Case {
        const char* name;
        std::uint8_t ch;
        bool repeats;
        const char* sent;
    };
    for (const Case& c : {Case{"letters", 'x', true, "x\x1b[39b"}, Case{"double lines", 205, true, ""},
                          Case{"no repeat", 'x', false, ""}}) {
        SCOPED_TRACE(c.name);
        TerminalCapabilities caps = kErasing;
        caps.repeatCharacter = c.repeats;
        Replay replay(caps);
        Frame frame = blankFrame();
        replay.show(frame);
        put(frame, 12, 21, std::string(40, static_cast<char>(c.ch)), kNormal);
        const std::string bytes = replay.show(frame);
        expectShows(replay.vt, frame);
        const bool repeated = sequencesIn(bytes).finals.find('b') != std::string::npos;
        EXPECT_EQ(repeated, std::string_view(c.sent) != "") << bytes;
        if (repeated) {
            EXPECT_NE(bytes.find(c.sent), std::string::npos) << bytes;
        }
    }
}

// When the rest of the screen turns blank (a message and its prompt taken
// away), one erase to the end of the screen does it, on a window of the
// game's size; a larger window keeps its margin and gets the rows one by one.
TEST(FrameEncoder, BlankRestOfTheScreenIsOneEraseBelow) {
    Frame message = panelFrame();
    put(message, 19, 2, "You're firing on them!  You missed them!", kNormal);
    put(message, 21, 2, "They are firing on you, man!", kNormal);
    put(message, 25, 29, "Press SPACE to continue", Attribute::make(5, 7, false));
    const Frame cleared = panelFrame();
    for (const bool exact : {true, false}) {
        SCOPED_TRACE(exact ? "exact" : "larger");
        Replay replay(exact ? 25 : 30, exact ? 80 : 100);
        replay.show(message);
        const std::string bytes = replay.show(cleared);
        expectShows(replay.vt, cleared);
        EXPECT_TRUE(marginIsPlain(replay.vt));
        EXPECT_EQ(bytes.ends_with("\x1b[J"), exact) << bytes;
        EXPECT_EQ(sequencesIn(bytes).finals.find_first_of("JK") != std::string::npos, exact) << bytes;
        if (exact) {
            EXPECT_LE(bytes.size(), 10U) << bytes;
        }
    }
}

// An erase below that starts on row 1 is a clear only from the very first
// cell: from anywhere later on the row it must leave the cells before it as
// they are. Here a full screen turns blue but for row 1's first cells.
TEST(FrameEncoder, EraseBelowFromRowOneKeepsTheCellsBeforeIt) {
    Frame full = blankFrame();
    for (int row = 1; row <= kScreenRows; ++row) {
        put(full, row, 1, std::string(kScreenColumns, static_cast<char>('a' + row % 26)), kNormal);
    }
    const Attribute blue = Attribute::make(7, 1, false);
    struct Case {
        const char* name;
        int kept;           // row 1's first cells that stay as they are
        const char* erase;  // how the rest goes
    };
    for (const Case& c : {Case{"ten cells kept", 10, "\x1b[J"}, Case{"nothing kept", 0, "\x1b[2J"}}) {
        SCOPED_TRACE(c.name);
        Frame next = blankFrame(blue);
        for (int column = 1; column <= c.kept; ++column) {
            next.at(1, column) = full.at(1, column);
        }
        Replay replay(kScreenRows, kScreenColumns);
        replay.show(full);
        const std::string bytes = replay.show(next);
        expectShows(replay.vt, next);
        EXPECT_NE(bytes.find(c.erase), std::string::npos) << bytes;
        EXPECT_LT(bytes.size(), 30U) << bytes;
    }
}

// A blank that needs a new background takes the foreground of the text
// after it in the same sequence, so the text needs no change of its own.
TEST(FrameEncoder, BlankTakesTheForegroundOfTheTextAfterIt) {
    Frame frame = blankFrame();
    Replay replay;
    replay.show(frame);
    put(frame, 3, 34, " Hal's", Attribute::make(15, 1, false));
    EXPECT_EQ(replay.show(frame), "\x1b[3;34H\x1b[97;44m Hal's");
    expectShows(replay.vt, frame);
}

// To the next row's second column over an unchanged blank in the first: a
// carriage return, a line feed and the blank again.
TEST(FrameEncoder, MovesThroughUnchangedCellsOfTheTargetRow) {
    Frame frame = blankFrame();
    Replay replay;
    replay.show(frame);
    put(frame, 20, 2, "You have 42.", kNormal);
    put(frame, 21, 2, "Sold.", kNormal);
    const std::string bytes = replay.show(frame);
    EXPECT_TRUE(bytes.ends_with("You have 42.\r\n Sold.")) << bytes;
    expectShows(replay.vt, frame);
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

// Bytes the terminal device writes: for a few typical screens one by one,
// then for every frame of a whole game of each program, played on the
// scripted device by a trader (31 days, trading, lenders, encounters, the
// high-score table). Each terminal type is encoded with what the terminal
// database says it can do, and set against the bytes ncurses' optimised
// refresh writes for the same frames on the same type. Every frame's bytes
// are also replayed into the model terminal of the tests (erasing in its own
// background where the type has no back-colour erase), which must then show
// the frame exactly.
//
// Usage: frame_bytes [--no-ncurses] [--per-frame] [TYPE...]
//   TYPE         terminal types to measure (default xterm-256color screen linux)
//   --per-frame  list every frame of the whole games, on the first type

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "console/terminal/colour_codes.hpp"
#include "console/terminal/frame_encoder.hpp"
#include "console/terminal/terminfo.hpp"
#include "ncurses_refresh.hpp"
#include "support/vt_screen.hpp"
#include "support/whole_game.hpp"
#include "themes/theme.hpp"
#include "typical_screens.hpp"

namespace kavelmir {

namespace {

struct TerminalKind {
    std::string name;  // what TERM would say, or a description
    TerminalCapabilities caps;
    bool ncurses = false;  // ncurses can be compared on this type
};

bool blankGlyph(const Cell& cell) {
    const char32_t glyph = cp437ToUnicode(cell.ch);
    return glyph == U' ' || glyph == U'\u00A0';
}

// A cell the player sees differently: its glyph, its background, or (unless
// it is a blank) its foreground or blinking.
bool looksDifferent(const Cell& a, const Cell& b) {
    if (cp437ToUnicode(a.ch) != cp437ToUnicode(b.ch) || a.attr.background() != b.attr.background()) {
        return true;
    }
    return !blankGlyph(a) && (a.attr.foreground() != b.attr.foreground() || a.attr.blinking() != b.attr.blinking());
}

int changedCells(const Frame* before, const Frame& after) {
    int changed = 0;
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            changed += before == nullptr || looksDifferent(before->at(row, column), after.at(row, column)) ? 1 : 0;
        }
    }
    return changed;
}

bool cursorLooksSame(const Frame& a, const Frame& b) {
    return a.cursorVisible == b.cursorVisible &&
           (!a.cursorVisible || (a.cursorRow == b.cursorRow && a.cursorColumn == b.cursorColumn));
}

// The colour the model terminal shows for a PC colour.
int shownColour(int pcColour, const TerminalCapabilities& caps) {
    return caps.palette == Palette::vga ? vtDirectColour(vgaColour(pcColour)) : ansiColourIndex(pcColour);
}

// The model terminal shows `frame` as the player would see it.
bool modelShows(const VtScreen& vt, const Frame& frame, const TerminalCapabilities& caps) {
    if (!vt.unknown().empty() || vt.scrolls() != 0 ||
        (caps.cursorVisibility && vt.cursorVisible() != frame.cursorVisible)) {
        return false;
    }
    if (frame.cursorVisible && (vt.cursorRow() != frame.cursorRow || vt.cursorColumn() != frame.cursorColumn)) {
        return false;
    }
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = frame.at(row, column);
            const VtCell& shown = vt.at(row, column);
            if (shown.glyph != cp437ToUnicode(cell.ch) ||
                shown.background != shownColour(cell.attr.background(), caps)) {
                return false;
            }
            if (!blankGlyph(cell) && (shown.foreground != shownColour(cell.attr.foreground(), caps) ||
                                      shown.blink != cell.attr.blinking())) {
                return false;
            }
        }
    }
    return true;
}

struct Encoded {
    std::vector<std::size_t> bytes;
    std::vector<int> changed;
    std::vector<bool> unchanged;  // no cell and not the cursor looks different
    int wrongFrames = 0;          // frames the model terminal did not show exactly
};

// The terminal device's bytes for `frames` on a window of `rows` x `columns`.
Encoded encodeAll(const std::vector<Frame>& frames, const TerminalCapabilities& caps, int rows = kScreenRows,
                  int columns = kScreenColumns) {
    Encoded out;
    TerminalState terminal;
    terminal.windowRows = rows;
    terminal.windowColumns = columns;
    VtScreen vt(rows, columns, caps.backColourErase);
    const Frame* shown = nullptr;
    for (const Frame& frame : frames) {
        const std::string bytes = encodeFrame(shown, frame, terminal, caps);
        vt.feed(bytes);
        out.bytes.push_back(bytes.size());
        out.changed.push_back(changedCells(shown, frame));
        out.unchanged.push_back(shown != nullptr && out.changed.back() == 0 && cursorLooksSame(*shown, frame));
        out.wrongFrames += modelShows(vt, frame, caps) ? 0 : 1;
        shown = &frame;
    }
    return out;
}

std::size_t sum(const std::vector<std::size_t>& values) {
    std::size_t total = 0;
    for (std::size_t v : values) {
        total += v;
    }
    return total;
}

double ratio(std::size_t ours, std::size_t theirs) { return static_cast<double>(ours) / static_cast<double>(theirs); }

bool reportTypicalScreens(const TerminalKind& kind, bool withNcurses) {
    const std::vector<NamedFrame> screens = typicalScreens();
    std::vector<Frame> frames;
    frames.reserve(screens.size());
    for (const NamedFrame& named : screens) {
        frames.push_back(named.frame);
    }
    const Encoded ours = encodeAll(frames, kind.caps);
    const std::vector<std::size_t> theirs =
        withNcurses && kind.ncurses ? ncursesBytesPerFrame(frames, kind.name.c_str()) : std::vector<std::size_t>{};

    std::printf("Typical screens on %s\n%-48s %7s %8s %9s", kind.name.c_str(), "frame", "changed", "bytes", "per cell");
    if (!theirs.empty()) {
        std::printf(" %8s %7s", "ncurses", "ratio");
    }
    std::printf("\n");
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const int changed = ours.changed[i];
        std::printf("%-48s %7d %8zu", screens[i].name.c_str(), changed, ours.bytes[i]);
        if (changed > 0) {
            std::printf(" %9.2f", static_cast<double>(ours.bytes[i]) / changed);
        } else {
            std::printf(" %9s", "-");
        }
        if (!theirs.empty()) {
            std::printf(" %8zu", theirs[i]);
            if (theirs[i] > 0) {
                std::printf(" %7.2f", ratio(ours.bytes[i], theirs[i]));
            }
        }
        std::printf("\n");
    }
    std::printf("%-48s %7s %8zu %9s", "total", "", sum(ours.bytes), "");
    if (!theirs.empty()) {
        std::printf(" %8zu %7.2f", sum(theirs), ratio(sum(ours.bytes), sum(theirs)));
    }
    std::printf("\n");
    if (ours.wrongFrames > 0) {
        std::printf("MODEL MISMATCH: %d frames not shown exactly\n", ours.wrongFrames);
    }
    return ours.wrongFrames == 0;
}

void printFrameList(const Encoded& ours, const std::vector<std::size_t>& theirs) {
    std::printf("%6s %7s %7s %8s\n", "frame", "changed", "bytes", "ncurses");
    for (std::size_t i = 0; i < ours.bytes.size(); ++i) {
        std::printf("%6zu %7d %7zu", i, ours.changed[i], ours.bytes[i]);
        if (i < theirs.size()) {
            std::printf(" %8zu", theirs[i]);
        }
        std::printf("\n");
    }
}

// One line of the whole-game table: a label, then a figure for each kind.
template <typename Figure>
void printRow(const char* label, std::size_t kinds, Figure figure) {
    std::printf("  %-28s", label);
    for (std::size_t k = 0; k < kinds; ++k) {
        std::printf(" %15s", figure(k).c_str());
    }
    std::printf("\n");
}

std::string number(double value, const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Returns false when the model terminal did not show every frame exactly.
bool reportWholeGame(const char* program, const Theme& theme, std::uint32_t randomState,
                     const std::vector<TerminalKind>& kinds, bool withNcurses, bool perFrame) {
    const WholeGameRun run = playWholeGame(theme, randomState);
    std::vector<Encoded> ours;
    std::vector<std::vector<std::size_t>> theirs;
    for (const TerminalKind& kind : kinds) {
        ours.push_back(encodeAll(run.frames, kind.caps));
        theirs.push_back(withNcurses && kind.ncurses ? ncursesBytesPerFrame(run.frames, kind.name.c_str())
                                                     : std::vector<std::size_t>{});
    }
    const Encoded larger = encodeAll(run.frames, kinds.front().caps, kScreenRows + 5, kScreenColumns + 20);

    std::printf(
        "\nWhole game of %s from random state 0x%06X: %d days, %zu keys, %d purchases, %d sales, "
        "%d chase rounds, %d journeys, %s the high scores\n",
        program, randomState, run.days, run.keys.size(), run.purchases, run.sales, run.chaseRounds, run.journeys,
        run.enteredHighScores ? "entered" : "did not enter");
    if (perFrame) {
        printFrameList(ours.front(), theirs.front());
    }
    const std::size_t frames = run.frames.size();
    long changedTotal = 0;
    std::size_t unchangedFrames = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        changedTotal += ours.front().changed[i];
        unchangedFrames += ours.front().unchanged[i] ? 1U : 0U;
    }
    std::printf("  frames shown %zu (%zu of them unchanged to the eye), cells changed %ld\n", frames, unchangedFrames,
                changedTotal);
    const std::size_t n = kinds.size();
    printRow("terminal type", n, [&](std::size_t k) { return kinds[k].name; });
    printRow("bytes, ours", n, [&](std::size_t k) { return std::to_string(sum(ours[k].bytes)); });
    printRow("bytes, ncurses", n,
             [&](std::size_t k) { return theirs[k].empty() ? std::string("-") : std::to_string(sum(theirs[k])); });
    printRow("ours / ncurses", n, [&](std::size_t k) {
        return theirs[k].empty() ? std::string("-") : number(ratio(sum(ours[k].bytes), sum(theirs[k])), "%.3f");
    });
    printRow("bytes per frame", n, [&](std::size_t k) {
        return number(static_cast<double>(sum(ours[k].bytes)) / static_cast<double>(frames), "%.1f");
    });
    printRow("largest frame", n, [&](std::size_t k) {
        return std::to_string(*std::max_element(ours[k].bytes.begin(), ours[k].bytes.end()));
    });
    printRow("bytes per changed cell", n, [&](std::size_t k) {
        return number(static_cast<double>(sum(ours[k].bytes)) / static_cast<double>(changedTotal), "%.2f");
    });
    printRow("unchanged frame, at most", n, [&](std::size_t k) {
        std::size_t most = 0;
        for (std::size_t i = 0; i < frames; ++i) {
            most = ours[k].unchanged[i] ? std::max(most, ours[k].bytes[i]) : most;
        }
        return std::to_string(most);
    });
    bool exact = larger.wrongFrames == 0;
    printRow("model terminal", n, [&](std::size_t k) {
        exact = exact && ours[k].wrongFrames == 0;
        return std::string(ours[k].wrongFrames == 0 ? "every frame" : "MISMATCH");
    });
    std::printf("  on a 100 x 30 window (%s): %zu bytes, model terminal %s\n", kinds.front().name.c_str(),
                sum(larger.bytes), larger.wrongFrames == 0 ? "every frame" : "MISMATCH");
    return exact;
}

// The kinds measured: each type as the database has it, then, after the
// types, the PC's own colours on the first type and the conservative dialect
// of a type the database lacks.
std::vector<TerminalKind> terminalKinds(const std::vector<std::string>& types) {
    std::vector<TerminalKind> kinds;
    for (const std::string& type : types) {
        const TerminalType described = terminfoDescribe(type.c_str());
        if (!described.problem.empty()) {
            std::fprintf(stderr, "frame_bytes: %s\n", described.problem.c_str());
            continue;
        }
        kinds.push_back({type, described.capabilities, true});
    }
    if (!kinds.empty()) {
        TerminalCapabilities vga = kinds.front().caps;
        vga.palette = Palette::vga;
        kinds.push_back({kinds.front().name + " vga", vga, false});
    }
    kinds.push_back({"unknown type", kConservativeCapabilities, false});
    return kinds;
}

}  // namespace

}  // namespace kavelmir

int main(int argc, char** argv) {
    using namespace kavelmir;
    bool withNcurses = true;
    bool perFrame = false;
    std::vector<std::string> types;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-ncurses") == 0) {
            withNcurses = false;
        } else if (std::strcmp(argv[i], "--per-frame") == 0) {
            perFrame = true;
        } else if (argv[i][0] != '-') {
            types.emplace_back(argv[i]);
        } else {
            std::fprintf(stderr, "usage: frame_bytes [--no-ncurses] [--per-frame] [TYPE...]\n");
            return 2;
        }
    }
    if (types.empty()) {
        types = {"xterm-256color", "screen", "linux"};
    }
    // Every type's entry is read before ncurses starts on any of them.
    const std::vector<TerminalKind> kinds = terminalKinds(types);
    bool exact = reportTypicalScreens(kinds.front(), withNcurses);
    exact = reportWholeGame("kavelmir", kKavelmirTheme, 0xA195A3, kinds, withNcurses, perFrame) && exact;
    exact = reportWholeGame("gravolta", kGravoltaTheme, 0xD53368, kinds, withNcurses, perFrame) && exact;
    return exact ? 0 : 1;
}

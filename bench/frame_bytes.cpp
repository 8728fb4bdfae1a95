// Bytes the terminal device writes: for a few typical screens one by one,
// then for every frame of a whole game of each program, played on the
// scripted device by a trader (31 days, trading, lenders, encounters, the
// high-score table). With ncurses built in, the bytes its optimised refresh
// writes for the same frames, and the ratio. Every frame's bytes are also
// replayed into the model terminal of the tests, which must then show the
// frame exactly.
//
// Usage: frame_bytes [--no-ncurses] [--per-frame]
//   --per-frame  list every frame of the whole games

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "console/terminal/frame_encoder.hpp"
#include "ncurses_refresh.hpp"
#include "support/vt_screen.hpp"
#include "themes/theme.hpp"
#include "typical_screens.hpp"
#include "whole_game.hpp"

namespace kavelmir {

namespace {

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

// The model terminal shows `frame` as the player would see it.
bool modelShows(const VtScreen& vt, const Frame& frame) {
    if (!vt.unknown().empty() || vt.scrolls() != 0 || vt.cursorVisible() != frame.cursorVisible) {
        return false;
    }
    if (frame.cursorVisible && (vt.cursorRow() != frame.cursorRow || vt.cursorColumn() != frame.cursorColumn)) {
        return false;
    }
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = frame.at(row, column);
            const VtCell& shown = vt.at(row, column);
            if (shown.glyph != cp437ToUnicode(cell.ch) || shown.background != ansiColourIndex(cell.attr.background())) {
                return false;
            }
            if (!blankGlyph(cell) &&
                (shown.foreground != ansiColourIndex(cell.attr.foreground()) || shown.blink != cell.attr.blinking())) {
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
Encoded encodeAll(const std::vector<Frame>& frames, int rows = kScreenRows, int columns = kScreenColumns) {
    Encoded out;
    TerminalState terminal;
    terminal.windowRows = rows;
    terminal.windowColumns = columns;
    VtScreen vt(rows, columns);
    const Frame* shown = nullptr;
    for (const Frame& frame : frames) {
        const std::string bytes = encodeFrame(shown, frame, terminal);
        vt.feed(bytes);
        out.bytes.push_back(bytes.size());
        out.changed.push_back(changedCells(shown, frame));
        out.unchanged.push_back(shown != nullptr && out.changed.back() == 0 && cursorLooksSame(*shown, frame));
        out.wrongFrames += modelShows(vt, frame) ? 0 : 1;
        shown = &frame;
    }
    return out;
}

std::vector<std::size_t> ncursesBytes(const std::vector<Frame>& frames, bool withNcurses) {
    return withNcurses ? ncursesBytesPerFrame(frames) : std::vector<std::size_t>{};
}

std::size_t sum(const std::vector<std::size_t>& values) {
    std::size_t total = 0;
    for (std::size_t v : values) {
        total += v;
    }
    return total;
}

void reportTypicalScreens(bool withNcurses) {
    const std::vector<NamedFrame> screens = typicalScreens();
    std::vector<Frame> frames;
    frames.reserve(screens.size());
    for (const NamedFrame& named : screens) {
        frames.push_back(named.frame);
    }
    const Encoded ours = encodeAll(frames);
    const std::vector<std::size_t> theirs = ncursesBytes(frames, withNcurses);

    std::printf("Typical screens\n%-48s %7s %8s %9s", "frame", "changed", "bytes", "per cell");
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
                std::printf(" %7.2f", static_cast<double>(ours.bytes[i]) / static_cast<double>(theirs[i]));
            }
        }
        std::printf("\n");
    }
    std::printf("%-48s %7s %8zu %9s", "total", "", sum(ours.bytes), "");
    if (!theirs.empty()) {
        std::printf(" %8zu %7.2f", sum(theirs),
                    static_cast<double>(sum(ours.bytes)) / static_cast<double>(sum(theirs)));
    }
    std::printf("\n");
    if (ours.wrongFrames > 0) {
        std::printf("MODEL MISMATCH: %d frames not shown exactly\n", ours.wrongFrames);
    }
}

// Returns false when the model terminal did not show every frame exactly.
bool reportWholeGame(const char* program, const Theme& theme, std::uint32_t randomState, bool withNcurses,
                     bool perFrame) {
    const WholeGameRun run = playWholeGame(theme, randomState);
    const Encoded ours = encodeAll(run.frames);
    const Encoded larger = encodeAll(run.frames, kScreenRows + 5, kScreenColumns + 20);
    const std::vector<std::size_t> theirs = ncursesBytes(run.frames, withNcurses);

    const std::size_t frames = run.frames.size();
    long changedTotal = 0;
    std::size_t unchangedFrames = 0;
    std::size_t unchangedMostBytes = 0;
    std::size_t largest = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        changedTotal += ours.changed[i];
        largest = std::max(largest, ours.bytes[i]);
        if (ours.unchanged[i]) {
            ++unchangedFrames;
            unchangedMostBytes = std::max(unchangedMostBytes, ours.bytes[i]);
        }
    }
    const std::size_t total = sum(ours.bytes);

    std::printf(
        "\nWhole game of %s from random state 0x%06X: %d days, %zu keys, %d purchases, %d sales, "
        "%d chase rounds, %d journeys, %s the high scores\n",
        program, randomState, run.days, run.keys.size(), run.purchases, run.sales, run.chaseRounds, run.journeys,
        run.enteredHighScores ? "entered" : "did not enter");
    if (perFrame) {
        std::printf("%6s %7s %7s %8s\n", "frame", "changed", "bytes", "ncurses");
        for (std::size_t i = 0; i < frames; ++i) {
            std::printf("%6zu %7d %7zu", i, ours.changed[i], ours.bytes[i]);
            if (!theirs.empty()) {
                std::printf(" %8zu", theirs[i]);
            }
            std::printf("\n");
        }
    }
    std::printf("  frames shown              %10zu (%zu of them unchanged to the eye)\n", frames, unchangedFrames);
    std::printf("  cells changed             %10ld\n", changedTotal);
    std::printf("  bytes, ours               %10zu\n", total);
    std::printf("  bytes per frame           %10.1f (largest %zu)\n",
                static_cast<double>(total) / static_cast<double>(frames), largest);
    std::printf("  bytes per changed cell    %10.2f\n", static_cast<double>(total) / static_cast<double>(changedTotal));
    std::printf("  unchanged frame, at most  %10zu bytes\n", unchangedMostBytes);
    if (!theirs.empty()) {
        const std::size_t theirsTotal = sum(theirs);
        std::printf("  bytes, ncurses            %10zu\n", theirsTotal);
        std::printf("  ours / ncurses            %10.3f\n",
                    static_cast<double>(total) / static_cast<double>(theirsTotal));
    } else if (withNcurses) {
        std::printf("  (ncurses comparison not available in this build)\n");
    }
    std::printf("  bytes on a 100 x 30 window %9zu (no erasing to the line's end, no clearing in colour)\n",
                sum(larger.bytes));
    const bool exact = ours.wrongFrames == 0 && larger.wrongFrames == 0;
    std::printf("  model terminal            %10s\n", exact ? "every frame exact" : "MISMATCH");
    return exact;
}

}  // namespace

}  // namespace kavelmir

int main(int argc, char** argv) {
    using namespace kavelmir;
    bool withNcurses = true;
    bool perFrame = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-ncurses") == 0) {
            withNcurses = false;
        } else if (std::strcmp(argv[i], "--per-frame") == 0) {
            perFrame = true;
        } else {
            std::fprintf(stderr, "usage: frame_bytes [--no-ncurses] [--per-frame]\n");
            return 2;
        }
    }
    reportTypicalScreens(withNcurses);
    bool exact = reportWholeGame("kavelmir", kKavelmirTheme, 0xA195A3, withNcurses, perFrame);
    exact = reportWholeGame("gravolta", kGravoltaTheme, 0xD53368, withNcurses, perFrame) && exact;
    return exact ? 0 : 1;
}

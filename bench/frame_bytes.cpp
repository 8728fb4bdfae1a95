// Bytes the terminal device writes for a sequence of typical screens, per
// frame and per changed cell; with ncurses built in, the bytes its optimised
// refresh writes for the same frames, and the ratio.
//
// Usage: frame_bytes [--no-ncurses]

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/terminal_encoder.hpp"
#include "typical_screens.hpp"
#ifdef KAVELMIR_BENCH_WITH_NCURSES
#include "ncurses_refresh.hpp"
#endif

namespace {

int changedCells(const Frame* before, const Frame& after) {
    int changed = 0;
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            changed += before == nullptr || before->at(row, column) != after.at(row, column) ? 1 : 0;
        }
    }
    return changed;
}

}  // namespace

int main(int argc, char** argv) {
    const bool withNcurses = !(argc > 1 && std::strcmp(argv[1], "--no-ncurses") == 0);
    const std::vector<NamedFrame> screens = typicalScreens();

    std::vector<std::size_t> ours;
    TerminalState terminal;
    const Frame* shown = nullptr;
    for (const NamedFrame& named : screens) {
        ours.push_back(encodeFrame(shown, named.frame, terminal).size());
        shown = &named.frame;
    }

    std::vector<std::size_t> theirs;
#ifdef KAVELMIR_BENCH_WITH_NCURSES
    if (withNcurses) {
        theirs = ncursesBytesPerFrame(screens);
    }
#else
    (void)withNcurses;
#endif

    std::printf("%-48s %7s %8s %9s", "frame", "changed", "bytes", "per cell");
    if (!theirs.empty()) {
        std::printf(" %8s %7s", "ncurses", "ratio");
    }
    std::printf("\n");
    std::size_t oursTotal = 0;
    std::size_t theirsTotal = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const int changed = changedCells(i == 0 ? nullptr : &screens[i - 1].frame, screens[i].frame);
        std::printf("%-48s %7d %8zu", screens[i].name.c_str(), changed, ours[i]);
        if (changed > 0) {
            std::printf(" %9.2f", static_cast<double>(ours[i]) / changed);
        } else {
            std::printf(" %9s", "-");
        }
        oursTotal += ours[i];
        if (!theirs.empty()) {
            theirsTotal += theirs[i];
            std::printf(" %8zu", theirs[i]);
            if (theirs[i] > 0) {
                std::printf(" %7.2f", static_cast<double>(ours[i]) / static_cast<double>(theirs[i]));
            }
        }
        std::printf("\n");
    }
    std::printf("%-48s %7s %8zu %9s", "total", "", oursTotal, "");
    if (!theirs.empty()) {
        std::printf(" %8zu %7.2f", theirsTotal, static_cast<double>(oursTotal) / static_cast<double>(theirsTotal));
    }
    std::printf("\n");
    if (withNcurses && theirs.empty()) {
        std::printf("(ncurses comparison not available in this build)\n");
    }
    return 0;
}

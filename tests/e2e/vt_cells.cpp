// The cells of a terminal screen for the end-to-end scripts, one a line:
// "FOREGROUND BACKGROUND CHARACTER" in SGR numbers (39 and 49 for the
// terminal's own colours, "38;2;R;G;B" for a 24-bit one), with " 5" after
// the background while blinking. They come from replaying what a program
// wrote (as tmux pipe-pane or GNU screen's log recorded it) through the model
// terminal of the tests, so blanks at the end of a row have their colours
// too, which a pane capture leaves out.
//
// With --capture, the screen as tmux shows it (capture-pane -e -p) is read as
// well, and every cell the capture holds must look the same in the replay:
// the model must agree with the real terminal wherever both can be seen.
//
// With --looks, the cells are not printed: one cell's looks are, each time
// it changed while the recording from byte FROM on was replayed (the look it
// had at FROM first), so a test sees every phase of something that blinks
// however seldom it could look at the pane; the capture is checked against
// the end of the replay all the same.
//
// Usage: vt_cells [--no-bce] [--seen] [--capture FILE] [--row N]
//                 [--looks ROW COLUMN FROM] ROWS COLUMNS RECORDING
//   --no-bce  the terminal erases in its own colours, not the current ones
//   --seen    only what the eye sees: a blank's foreground and blinking as "-"
//   --row N   only the cells of row N (1..)
// Status 0; 3 when the capture and the replay disagree (the first difference
// on stderr); 4 when the recording holds sequences the model does not know;
// 2 for a usage error.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "support/vt_screen.hpp"

namespace kavelmir {

namespace {

std::string colourCode(int colour, bool background) {
    const int base = background ? 40 : 30;
    if (colour < 0) {
        return std::to_string(base + 9);
    }
    if (colour < 8) {
        return std::to_string(base + colour);
    }
    if (colour < 16) {
        return std::to_string(base + 60 + colour - 8);
    }
    const std::string extended = std::to_string(base + 8);
    if (colour < 256) {
        return extended + ";5;" + std::to_string(colour);
    }
    const int rgb = colour & 0xFFFFFF;
    return extended + ";2;" + std::to_string(rgb >> 16) + ";" + std::to_string((rgb >> 8) & 0xFF) + ";" +
           std::to_string(rgb & 0xFF);
}

std::string cellLine(const VtCell& cell, bool seen = false) {
    if (seen && cell.glyph == U' ') {
        return "- " + colourCode(cell.background, true) + "  ";
    }
    std::string line = colourCode(cell.foreground, false) + " " + colourCode(cell.background, true);
    if (cell.blink) {
        line += " 5";
    }
    line += ' ';
    appendUtf8(line, cell.glyph);
    return line;
}

// Cells that look the same: the glyph and the background, and unless the
// glyph is a blank, the foreground and blinking.
bool looksSame(const VtCell& a, const VtCell& b) {
    if (a.glyph != b.glyph || a.background != b.background) {
        return false;
    }
    return a.glyph == U' ' || (a.foreground == b.foreground && a.blink == b.blink);
}

std::string readFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// How many characters each line of a capture holds, escape sequences left
// out: the cells the capture shows, from column 1.
std::vector<int> capturedLengths(const std::string& capture) {
    std::vector<int> lengths(1, 0);
    for (std::size_t i = 0; i < capture.size(); ++i) {
        const auto byte = static_cast<unsigned char>(capture[i]);
        if (byte == '\n') {
            lengths.push_back(0);
        } else if (byte == 0x1B) {
            while (i + 1 < capture.size() &&
                   !(capture[i + 1] >= '@' && capture[i + 1] <= '~' && capture[i + 1] != '[')) {
                ++i;
            }
            ++i;  // the final byte
        } else if ((byte & 0xC0) != 0x80) {
            ++lengths.back();
        }
    }
    return lengths;
}

// The capture as a screen: its lines, one a row, from the top left corner.
VtScreen captureScreen(const std::string& capture, int rows, int columns) {
    VtScreen screen(rows, columns);
    std::string bytes;
    int row = 1;
    for (const char c : capture) {
        if (c == '\n') {
            ++row;
            bytes += "\x1b[" + std::to_string(row) + "H";
        } else {
            bytes += c;
        }
    }
    screen.feed(bytes);
    return screen;
}

int usage() {
    std::fputs(
        "usage: vt_cells [--no-bce] [--seen] [--capture FILE] [--row N] [--looks ROW COLUMN FROM] ROWS COLUMNS "
        "RECORDING\n",
        stderr);
    return 2;
}

// Replays the recording, and gives the looks of the cell at ROW, COLUMN
// while it was replayed from byte FROM on, a look that stayed the same once.
std::vector<std::string> replayWithLooks(VtScreen& replay, const std::string& recording, int row, int column,
                                         std::size_t from, bool seen) {
    const std::size_t start = std::min(from, recording.size());
    replay.feed(std::string_view(recording).substr(0, start));
    std::vector<std::string> looks{cellLine(replay.at(row, column), seen)};
    for (std::size_t i = start; i < recording.size(); ++i) {
        replay.feed(std::string_view(recording).substr(i, 1));
        std::string look = cellLine(replay.at(row, column), seen);
        if (look != looks.back()) {
            looks.push_back(std::move(look));
        }
    }
    return looks;
}

}  // namespace

}  // namespace kavelmir

int main(int argc, char** argv) {
    using namespace kavelmir;
    bool backColourErase = true;
    bool seen = false;
    const char* capturePath = nullptr;
    int onlyRow = 0;
    int looksRow = 0;
    int looksColumn = 0;
    long long looksFrom = -1;
    std::vector<const char*> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-bce") == 0) {
            backColourErase = false;
        } else if (std::strcmp(argv[i], "--seen") == 0) {
            seen = true;
        } else if (std::strcmp(argv[i], "--capture") == 0 && i + 1 < argc) {
            capturePath = argv[++i];
        } else if (std::strcmp(argv[i], "--row") == 0 && i + 1 < argc) {
            onlyRow = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--looks") == 0 && i + 3 < argc) {
            looksRow = std::atoi(argv[++i]);
            looksColumn = std::atoi(argv[++i]);
            looksFrom = std::atoll(argv[++i]);
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (positional.size() != 3) {
        return usage();
    }
    const int rows = std::atoi(positional[0]);
    const int columns = std::atoi(positional[1]);
    if (rows < 1 || columns < 1 || onlyRow < 0 || onlyRow > rows) {
        return usage();
    }
    if (looksFrom >= 0 && (looksRow < 1 || looksRow > rows || looksColumn < 1 || looksColumn > columns)) {
        return usage();
    }
    VtScreen replay(rows, columns, backColourErase);
    const std::string recording = readFile(positional[2]);
    std::vector<std::string> looks;
    if (looksFrom >= 0) {
        looks = replayWithLooks(replay, recording, looksRow, looksColumn, static_cast<std::size_t>(looksFrom), seen);
    } else {
        replay.feed(recording);
    }
    if (!replay.unknown().empty()) {
        std::fprintf(stderr, "vt_cells: the model does not know %s\n", replay.unknown().front().c_str());
        return 4;
    }
    if (capturePath != nullptr) {
        const std::string capture = readFile(capturePath);
        const std::vector<int> lengths = capturedLengths(capture);
        const VtScreen shown = captureScreen(capture, rows, columns);
        for (int row = 1; row <= rows; ++row) {
            const int length = row <= static_cast<int>(lengths.size()) ? lengths[static_cast<std::size_t>(row - 1)] : 0;
            for (int column = 1; column <= std::min(length, columns); ++column) {
                if (!looksSame(shown.at(row, column), replay.at(row, column))) {
                    std::fprintf(stderr, "vt_cells: row %d, column %d: the terminal shows '%s', the recording '%s'\n",
                                 row, column, cellLine(shown.at(row, column)).c_str(),
                                 cellLine(replay.at(row, column)).c_str());
                    return 3;
                }
            }
        }
    }
    if (looksFrom >= 0) {
        for (const std::string& look : looks) {
            std::cout << look << '\n';
        }
        return 0;
    }
    for (int row = onlyRow == 0 ? 1 : onlyRow; row <= (onlyRow == 0 ? rows : onlyRow); ++row) {
        for (int column = 1; column <= columns; ++column) {
            std::cout << cellLine(replay.at(row, column), seen) << '\n';
        }
    }
    return 0;
}

#pragma once
// A small model of an xterm-like terminal, enough to replay what the device
// sends: UTF-8 glyphs with the pending wrap at the right edge, CR, LF, BS,
// cursor moves, erasing (the screen, from the cursor to the end of the screen
// or of the line, n characters),
// repeating the character before (ASCII only, and never past the right edge,
// since some terminals do no more), SGR colours (16, 256 and direct, bold,
// blinking) and cursor visibility. Anything else it is sent is recorded in
// `unknown`, so a test notices bytes it did not expect.
//
// Erasing fills in the current background, or, for a terminal without
// back-colour erase (GNU screen, say), in the terminal's own. Bold makes a
// foreground of the first eight colours bright, as the Linux console and
// xterm show it: a cell's `foreground` is the colour the player sees.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.hpp"

namespace kavelmir {

// Colours beyond the 256 indexed ones: 24-bit values, kept apart from the indices.
inline constexpr int kVtDirectColour = 0x1000000;
constexpr int vtDirectColour(std::uint32_t rgb) { return kVtDirectColour | static_cast<int>(rgb & 0xFFFFFF); }

struct VtCell {
    char32_t glyph = U' ';
    int foreground = -1;  // ANSI index (0..255 or direct), -1 the terminal's default
    int background = -1;  // the same for the background
    bool blink = false;
    bool bold = false;
    bool operator==(const VtCell&) const = default;
};

class VtScreen {
public:
    VtScreen(int rows, int columns, bool backColourErase = true)
        : rows_(rows),
          columns_(columns),
          backColourErase_(backColourErase),
          cells_(static_cast<std::size_t>(rows * columns)) {}

    void feed(std::string_view bytes) {
        pending_.append(bytes);
        std::size_t i = 0;
        while (i < pending_.size()) {
            const std::size_t used = step(std::string_view(pending_).substr(i));
            if (used == 0) {
                break;  // an unfinished sequence: wait for more bytes
            }
            i += used;
        }
        pending_.erase(0, i);
    }

    // A window resized by the user: what fits stays.
    void resize(int rows, int columns) {
        std::vector<VtCell> cells(static_cast<std::size_t>(rows * columns));
        for (int r = 1; r <= std::min(rows, rows_); ++r) {
            for (int c = 1; c <= std::min(columns, columns_); ++c) {
                cells[static_cast<std::size_t>((r - 1) * columns + (c - 1))] = at(r, c);
            }
        }
        rows_ = rows;
        columns_ = columns;
        cells_ = std::move(cells);
        row_ = std::min(row_, rows_);
        column_ = std::min(column_, columns_);
        wrapPending_ = false;
    }

    [[nodiscard]] const VtCell& at(int row, int column) const {
        return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
    }

    // Row `row` as UTF-8, columns `from`..`to`.
    [[nodiscard]] std::string text(int row, int from = 1, int to = 0) const {
        if (to == 0) {
            to = columns_;
        }
        std::string out;
        for (int c = from; c <= to; ++c) {
            appendUtf8(out, at(row, c).glyph);
        }
        return out;
    }

    [[nodiscard]] bool contains(std::string_view needle) const {
        for (int r = 1; r <= rows_; ++r) {
            if (text(r).find(needle) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    [[nodiscard]] int rows() const { return rows_; }
    [[nodiscard]] int columns() const { return columns_; }
    [[nodiscard]] int cursorRow() const { return row_; }
    [[nodiscard]] int cursorColumn() const { return column_; }
    [[nodiscard]] bool cursorVisible() const { return cursorVisible_; }
    [[nodiscard]] int scrolls() const { return scrolls_; }
    [[nodiscard]] const std::vector<std::string>& unknown() const { return unknown_; }
    [[nodiscard]] bool attributesAreDefault() const {
        return foreground_ == -1 && background_ == -1 && !blink_ && !bold_;
    }

private:
    VtCell& cell(int row, int column) { return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))]; }

    // An erased cell, and the blank row a scroll brings in.
    VtCell blank() const { return VtCell{U' ', -1, backColourErase_ ? background_ : -1, false, false}; }

    // The foreground the player sees: bold brightens the first eight colours.
    int shownForeground() const { return bold_ && foreground_ >= 0 && foreground_ < 8 ? foreground_ + 8 : foreground_; }

    void lineFeed() {
        wrapPending_ = false;
        if (row_ < rows_) {
            ++row_;
            return;
        }
        ++scrolls_;
        cells_.erase(cells_.begin(), cells_.begin() + columns_);
        cells_.insert(cells_.end(), static_cast<std::size_t>(columns_), blank());
    }

    void put(char32_t glyph) {
        if (wrapPending_) {
            column_ = 1;
            lineFeed();
        }
        cell(row_, column_) = VtCell{glyph, shownForeground(), background_, blink_, bold_};
        if (column_ == columns_) {
            wrapPending_ = true;
        } else {
            ++column_;
        }
    }

    void moveTo(int row, int column) {
        row_ = std::clamp(row, 1, rows_);
        column_ = std::clamp(column, 1, columns_);
        wrapPending_ = false;
    }

    // The colour of 38 or 48 and what follows: "5;n" or "2;r;g;b". Moves
    // `i` to the last parameter used; -2 when they make no colour.
    static int extendedColour(const std::vector<int>& codes, std::size_t& i) {
        if (i + 2 < codes.size() && codes[i + 1] == 5 && codes[i + 2] >= 0 && codes[i + 2] <= 255) {
            i += 2;
            return codes[i];
        }
        if (i + 4 < codes.size() && codes[i + 1] == 2) {
            const auto part = [&](std::size_t k) {
                return static_cast<std::uint32_t>(std::clamp(codes[i + k], 0, 255));
            };
            const int colour = vtDirectColour(part(2) << 16 | part(3) << 8 | part(4));
            i += 4;
            return colour;
        }
        return -2;
    }

    void selectGraphics(const std::vector<int>& codes) {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const int code = codes[i];
            if (code == 0) {
                foreground_ = -1;
                background_ = -1;
                blink_ = false;
                bold_ = false;
            } else if (code == 1) {
                bold_ = true;
            } else if (code == 22) {
                bold_ = false;
            } else if (code == 5) {
                blink_ = true;
            } else if (code == 25) {
                blink_ = false;
            } else if (code >= 30 && code <= 37) {
                foreground_ = code - 30;
            } else if (code >= 90 && code <= 97) {
                foreground_ = code - 90 + 8;
            } else if (code == 39) {
                foreground_ = -1;
            } else if (code >= 40 && code <= 47) {
                background_ = code - 40;
            } else if (code == 49) {
                background_ = -1;
            } else if (code == 38 || code == 48) {
                const int colour = extendedColour(codes, i);
                if (colour == -2) {
                    unknown_.push_back("SGR " + std::to_string(code) + " without a colour");
                    return;
                }
                (code == 38 ? foreground_ : background_) = colour;
            } else {
                unknown_.push_back("SGR " + std::to_string(code));
            }
        }
    }

    // CSI n b: the character just written, n times more, as if typed.
    void repeatLast(char32_t glyph, int count) {
        if (glyph < U' ' || glyph >= U'\u007F') {
            unknown_.emplace_back("repeat without an ASCII character before it");
            return;
        }
        if (wrapPending_ || column_ + count - 1 > columns_) {
            unknown_.emplace_back("repeat past the right edge");
            return;
        }
        for (int k = 0; k < count; ++k) {
            put(glyph);
        }
    }

    void erase(int mode, bool wholeLine) {
        if (wholeLine && mode == 0) {
            for (int c = column_; c <= columns_; ++c) {
                cell(row_, c) = blank();
            }
            wrapPending_ = false;
        } else if (!wholeLine && mode == 2) {
            for (auto& c : cells_) {
                c = blank();
            }
        } else if (!wholeLine && mode == 0) {  // from the cursor to the end of the screen
            for (auto c = cells_.begin() + (row_ - 1) * columns_ + (column_ - 1); c != cells_.end(); ++c) {
                *c = blank();
            }
            wrapPending_ = false;
        } else {
            unknown_.push_back("erase " + std::to_string(mode) + (wholeLine ? "K" : "J"));
        }
    }

    // Blanks n cells from the cursor on in the current background, up to the
    // right edge; the cursor stays.
    void eraseCharacters(int count) {
        for (int c = column_; c < column_ + count && c <= columns_; ++c) {
            cell(row_, c) = blank();
        }
        wrapPending_ = false;
    }

    std::size_t csi(std::string_view bytes, char32_t lastGlyph) {
        std::size_t i = 2;
        bool privateMode = false;
        if (i < bytes.size() && bytes[i] == '?') {
            privateMode = true;
            ++i;
        }
        std::vector<int> numbers;
        std::string number;
        for (; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c >= '0' && c <= '9') {
                number += c;
            } else if (c == ';') {
                numbers.push_back(number.empty() ? -1 : std::stoi(number));
                number.clear();
            } else {
                break;
            }
        }
        if (i >= bytes.size()) {
            return 0;
        }
        numbers.push_back(number.empty() ? -1 : std::stoi(number));
        const char last = bytes[i];
        auto param = [&numbers](std::size_t n, int fallback) {
            return n < numbers.size() && numbers[n] > 0 ? numbers[n] : fallback;
        };
        if (privateMode) {
            if (numbers.size() == 1 && numbers[0] == 25 && (last == 'h' || last == 'l')) {
                cursorVisible_ = last == 'h';
            } else {
                unknown_.emplace_back(bytes.substr(0, i + 1));
            }
            return i + 1;
        }
        switch (last) {
        case 'H': moveTo(param(0, 1), param(1, 1)); break;
        case 'A': moveTo(row_ - param(0, 1), column_); break;
        case 'B': moveTo(row_ + param(0, 1), column_); break;
        case 'C': moveTo(row_, column_ + param(0, 1)); break;
        case 'D': moveTo(row_, column_ - param(0, 1)); break;
        case 'G': moveTo(row_, param(0, 1)); break;
        case 'J': erase(std::max(numbers[0], 0), false); break;
        case 'K': erase(std::max(numbers[0], 0), true); break;
        case 'X': eraseCharacters(param(0, 1)); break;
        case 'b': repeatLast(lastGlyph, param(0, 1)); break;
        case 'm': {
            std::vector<int> codes;
            for (int n : numbers) {
                codes.push_back(std::max(n, 0));
            }
            selectGraphics(codes);
            break;
        }
        default: unknown_.emplace_back(bytes.substr(0, i + 1));
        }
        return i + 1;
    }

    // Handles the front of `bytes`; 0 when it is an unfinished sequence. A
    // repeat counts only straight after the character it repeats: anything
    // else in between forgets the character.
    std::size_t step(std::string_view bytes) {
        const char32_t last = lastGlyph_;
        lastGlyph_ = 0;
        const std::size_t used = stepOne(bytes, last);
        if (used == 0) {
            lastGlyph_ = last;
        }
        return used;
    }

    std::size_t stepOne(std::string_view bytes, char32_t last) {
        const auto first = static_cast<unsigned char>(bytes[0]);
        if (first == 0x1B) {
            if (bytes.size() < 2) {
                return 0;
            }
            if (bytes[1] == '[') {
                return csi(bytes, last);
            }
            unknown_.emplace_back(bytes.substr(0, 2));
            return 2;
        }
        if (first == '\r') {
            column_ = 1;
            wrapPending_ = false;
            return 1;
        }
        if (first == '\n') {
            lineFeed();
            return 1;
        }
        if (first == '\b') {
            column_ = std::max(column_ - 1, 1);
            wrapPending_ = false;
            return 1;
        }
        if (first < 0x20 || first == 0x7F || (first >= 0x80 && first < 0xC0)) {
            unknown_.push_back("byte " + std::to_string(first));
            return 1;
        }
        std::size_t length = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
        if (bytes.size() < length) {
            return 0;
        }
        char32_t cp = length == 1   ? first
                      : length == 2 ? (first & 0x1F)
                      : length == 3 ? (first & 0x0F)
                                    : (first & 0x07);
        for (std::size_t k = 1; k < length; ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(bytes[k]) & 0x3F);
        }
        // A C1 control in UTF-8 would reach the terminal as a control too.
        if (cp >= 0x80 && cp < 0xA0) {
            unknown_.push_back("C1 " + std::to_string(cp));
        }
        put(cp);
        lastGlyph_ = cp;
        return length;
    }

    int rows_;
    int columns_;
    bool backColourErase_;
    std::vector<VtCell> cells_;
    std::string pending_;
    int row_ = 1;
    int column_ = 1;
    bool wrapPending_ = false;
    bool cursorVisible_ = true;
    int foreground_ = -1;
    int background_ = -1;
    bool blink_ = false;
    bool bold_ = false;
    char32_t lastGlyph_ = 0;
    int scrolls_ = 0;
    std::vector<std::string> unknown_;
};

}  // namespace kavelmir

/*
 * Turns cells of a frame into strings and builds expected strings in the same forms, so that a
 * test can compare the two directly. The overloads without a frame hand the live screen to those
 * with one. Rows and columns count from 1, and searches look at one row at a time, so a text
 * broken across two rows is not found.
 */
#include "support/screen_text.hpp"

#include "console/console.hpp"
#include "console/cp437.hpp"

namespace kavelmir {

std::string rowText(const Frame& frame, int row) {
    std::string out;
    for (int column = 1; column <= kScreenColumns; ++column) {
        out += cp437ToUtf8(frame.at(row, column).ch);
    }
    return out;
}

std::string screenRow(int row) { return rowText(screenFrame(), row); }

// The search runs on UTF-8, so box characters in `text` must be UTF-8 as well.
bool rowShows(const Frame& frame, int row, std::string_view text) {
    return rowText(frame, row).find(text) != std::string::npos;
}

bool showsBelowPanel(const Frame& frame, std::string_view text) {
    for (int row = 19; row <= kScreenRows; ++row) {
        if (rowShows(frame, row, text)) {
            return true;
        }
    }
    return false;
}

bool screenShows(std::string_view text) {
    for (int row = 1; row <= kScreenRows; ++row) {
        if (rowShows(screenFrame(), row, text)) {
            return true;
        }
    }
    return false;
}

const Cell& screenCell(int row, int column) { return screenFrame().at(row, column); }

// One byte per cell, so an index into the result is an offset in columns; in rowText one cell may
// take several bytes.
std::string cellText(const Frame& frame, int row, int column, int width) {
    std::string out;
    for (int at = column; at < column + width && at <= kScreenColumns; ++at) {
        out += static_cast<char>(frame.at(row, at).ch);
    }
    return out;
}

std::string cellText(int row, int column, int width) { return cellText(screenFrame(), row, column, width); }

std::string colourCode(Attribute attr) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Foreground first, one hex digit each: 7 on 1 gives "71", or "71*" when blinking.
    std::string code{kHex[attr.foreground()], kHex[attr.background()]};
    if (attr.blinking()) {
        code += '*';
    }
    return code;
}

std::string rowColours(const Frame& frame, int row) { return cellColours(frame, row, 1, kScreenColumns); }

std::string cellColours(const Frame& frame, int row, int column, int width) {
    std::string out;
    for (int at = column; at < column + width && at <= kScreenColumns; ++at) {
        if (at > column) {
            out += ' ';
        }
        out += colourCode(frame.at(row, at).attr);
    }
    return out;
}

std::string cellColours(int row, int column, int width) { return cellColours(screenFrame(), row, column, width); }

std::string paddedRow(std::string_view text, int column) { return paddedRow({{column, text}}); }

std::string paddedRow(std::initializer_list<std::pair<int, std::string_view>> pieces) {
    std::string row(kScreenColumns, ' ');
    for (const auto& [column, text] : pieces) {
        // Columns count from 1 and string positions from 0: "ab" at column 3 replaces positions 2
        // and 3. Where pieces overlap, the later one wins.
        row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    }
    row.resize(kScreenColumns, ' ');  // a text that runs past the row's end is cut there
    return row;
}

std::string colourRuns(const std::vector<std::pair<std::string, int>>& runs) {
    std::string out;
    for (const auto& [code, times] : runs) {
        for (int i = 0; i < times; ++i) {
            if (!out.empty()) {
                out += ' ';
            }
            out += code;
        }
    }
    return out;
}

}  // namespace kavelmir

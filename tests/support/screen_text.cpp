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

std::string colourCode(Attribute attr) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string code{kHex[attr.foreground()], kHex[attr.background()]};
    if (attr.blinking()) {
        code += '*';
    }
    return code;
}

std::string rowColours(const Frame& frame, int row) {
    std::string out;
    for (int column = 1; column <= kScreenColumns; ++column) {
        if (column > 1) {
            out += ' ';
        }
        out += colourCode(frame.at(row, column).attr);
    }
    return out;
}

}  // namespace kavelmir

#pragma once
// The picture the console keeps of the PC text screen: 25 rows of 80 cells,
// each a code-page-437 byte and a colour attribute. This is what a device
// shows; nothing here knows about terminals.

#include <array>
#include <cstdint>

namespace kavelmir {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// The attribute byte of the PC text screen: foreground in bits 0-3,
// background in bits 4-6, blinking in bit 7.
struct Attribute {
    std::uint8_t value = 0x07;

    [[nodiscard]] constexpr int foreground() const { return value & 0x0F; }
    [[nodiscard]] constexpr int background() const { return (value >> 4) & 0x07; }
    [[nodiscard]] constexpr bool blinking() const { return (value & 0x80) != 0; }

    static constexpr Attribute make(int foreground, int background, bool blink) {
        return Attribute{
            static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4) | (blink ? 0x80 : 0x00))};
    }
    friend constexpr bool operator==(Attribute, Attribute) = default;
};

struct Cell {
    std::uint8_t ch = ' ';
    Attribute attr{};
    friend constexpr bool operator==(const Cell&, const Cell&) = default;
};

// A finished screen as a device is asked to show it. Rows and columns of the
// cursor count from 1; while a wrap is pending the cursor is shown on column 80.
struct Frame {
    std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells{};
    int cursorRow = 1;
    int cursorColumn = 1;
    bool cursorVisible = false;

    [[nodiscard]] const Cell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
    }
    Cell& at(int row, int column) {
        return cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
    }
    friend bool operator==(const Frame&, const Frame&) = default;
};

}  // namespace kavelmir

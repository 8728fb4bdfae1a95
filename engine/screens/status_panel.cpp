/*
 * Paints the status panel and the price board from the game state. The screen is cleared and the
 * fixed box drawn first, because the values are then printed over the box's blank cells. Colours
 * stay in force until the next setColor, so each group sets its own before printing. The price
 * board draws the whole panel and then adds its heading and offers below it. The box rows are
 * computed at compile time.
 */
#include "engine/screens/status_panel.hpp"

#include <array>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/format.hpp"
#include "console/prompts.hpp"
#include "engine/screens/questions.hpp"
#include "engine/screens/screen_layout.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/run_context.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

// Code page 437 double-line box characters.
constexpr char kTopLeft = '\xC9';
constexpr char kTopRight = '\xBB';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';
constexpr char kLine = '\xCD';
constexpr char kWall = '\xBA';
constexpr char kTeeDown = '\xCB';
constexpr char kTeeUp = '\xCA';
constexpr char kTeeRight = '\xCC';
constexpr char kTeeLeft = '\xB9';

// Every row of the box is 78 characters wide, printed from column 2.
constexpr std::size_t kBoxWidth = 78;
using BoxRow = std::array<char, kBoxWidth>;

// A piece of a box row: a character, or a character repeated.
struct Piece {
    char ch;
    int times = 1;
};

// The pieces must fill the row exactly; anything else does not compile.
constexpr BoxRow boxRow(std::initializer_list<Piece> pieces) {
    BoxRow out{};
    std::size_t at = 0;
    for (const Piece& piece : pieces) {
        for (int i = 0; i < piece.times; ++i) {
            out.at(at++) = piece.ch;
        }
    }
    // Too many characters already fail in at() above; this catches a row that is too short. A
    // throw reached while kBoxRows is being computed is a compile error.
    if (at != kBoxWidth) {
        throw std::logic_error("a box row is not 78 characters wide");
    }
    return out;
}

constexpr BoxRow bodyRow(std::string_view label = {}) {
    BoxRow row = boxRow({{kWall}, {' ', 37}, {kWall}, {' ', 38}, {kWall}});
    for (std::size_t i = 0; i < label.size(); ++i) {
        // Index 0 is printed at column 2, so index 8 lands on column 10. The label overwrites
        // blanks, which keeps the width at 78.
        row.at(8 + i) = label[i];  // labels stand at columns 10 to 13
    }
    return row;
}

// Rows 2 and 4 to 17 of the box. Row 3 is the theme's header row.
constexpr std::array<BoxRow, 15> fixedBoxRows() {
    std::array<BoxRow, 15> rows{};
    rows[0] = boxRow({{kTopLeft}, {kLine, 29}, {kTeeDown}, {kLine, 15}, {kTeeDown}, {kLine, 30}, {kTopRight}});
    // The tees must meet the rows above and below: the upward ones at indexes 30 and 46 close the
    // header's dividers from the top row, and the downward one at 38 starts the middle wall of the
    // body rows.
    rows[1] = boxRow(
        {{kTeeRight}, {kLine, 29}, {kTeeUp}, {kLine, 7}, {kTeeDown}, {kLine, 7}, {kTeeUp}, {kLine, 30}, {kTeeLeft}});
    for (int row = 5; row <= 16; ++row) {
        // From row 4 on, a screen row is stored at its number minus 3: row 4 at index 1, row 17 at
        // index 14. Index 0 holds row 2.
        rows[static_cast<std::size_t>(row - 3)] = bodyRow();
    }
    rows[6 - 3] = bodyRow("Cash");
    rows[8 - 3] = bodyRow("Guns");
    rows[12 - 3] = bodyRow("Bank");
    rows[14] = boxRow({{kBottomLeft}, {kLine, 37}, {kTeeUp}, {kLine, 38}, {kBottomRight}});
    return rows;
}

constexpr std::array<BoxRow, 15> kBoxRows = fixedBoxRows();

// The length is given because the array has no terminating zero. The view stays valid, since
// kBoxRows lives as long as the program.
std::string_view boxRowText(std::size_t row) { return {kBoxRows.at(row).data(), kBoxWidth}; }

void drawBox(const RunContext& run) {
    using namespace layout::panel;
    locate(kBoxTopRow, kBoxColumn);
    printLine(boxRowText(0));
    locate(kHeaderRow, kBoxColumn);
    printLine(themeText(run, Slot::panel_header_row));
    for (int row = kHeaderRow + 1; row <= kBoxBottomRow; ++row) {
        locate(row, kBoxColumn);
        printLine(boxRowText(static_cast<std::size_t>(row - kHeaderRow)));
    }
}

void drawHoldings(RunContext& run) {
    const GameState& game = run.game;
    using namespace layout::panel;
    // Moves on only for goods actually held, so the list has no gaps whatever the item numbers
    // are.
    int row = kFirstHoldingRow;
    for (int item = 1; item <= kItems; ++item) {
        const Holding& holding = game.holdings[item];
        if (holding.count > 0) {
            locate(row, kHoldingColumn);
            printText(holding.name);
            printText(" ");
            formatUsing("##,###,###,###", holding.count);
            ++row;
        }
    }
}

}  // namespace

void drawHealthLine(RunContext& run) {
    const GameState& game = run.game;
    // Health 49 warns, 50 does not. The warning colours are still in force on return, so a caller
    // that prints more must set its own.
    if (game.health < layout::panel::kLowHealth) {
        setColor(layout::panel::kWarning);
    }
    locate(layout::panel::kHealth);
    formatUsing("Health           ###", game.health);
}

void showStatusPanel(RunContext& run) {
    const GameState& game = run.game;
    using namespace layout::panel;
    setColor(kSurround);
    clearScreen();
    setColor(kBox);
    drawBox(run);

    setColor(kPlaceName);
    const int nameLength = static_cast<int>(game.currentLocationName.size());
    // Overwrites the middle of the header row, so it must follow drawBox. A name of 9 characters
    // starts at 40 - 4 = 36 and ends at 44.
    locate(kHeaderRow, kPlaceNameCentre - nameLength / 2);
    printText(game.currentLocationName);

    setColor(kBox);
    drawHoldings(run);
    locate(kCash);
    formatUsing("$$#,###,###,###", game.cash);
    locate(kGuns);
    formatUsing("###", game.guns.count());
    drawHealthLine(run);
    // Needed after drawHealthLine, which may have left the warning colours set.
    setColor(kBox);
    locate(kBank);
    formatUsing("$$#,###,###,###", game.bank);
    // The box has no label on this row, so without a debt it stays blank.
    if (game.debt > 0) {
        setColor(kWarning);
        locate(kDebt);
        formatUsing("Debt $$#,###,###,###", game.debt);
    }

    setColor(kSurround);
    locate(kDate);
    printText(dateText(game));
    locate(kFreeSpace);
    formatUsing("Space ##,###", game.freeSpace);

    setNormalColours();
    locate(kBelow);
}

void showPriceBoard(RunContext& run) {
    const GameState& game = run.game;
    using namespace layout::board;
    showStatusPanel(run);
    locate(kHeading);
    printLine(themeText(run, Slot::price_board_heading));
    int n = 0;
    for (int item = 1; item <= kItems; ++item) {
        const MarketSlot& slot = game.market[item];
        // An item not on offer takes neither a letter nor a cell, and its name is not read.
        if (slot.price == 0) {
            continue;
        }
        ++n;
        // The fifth offer, n = 5, goes to row 20 + 4 / 3 = 21 and column 5 + (4 % 3) * 26 = 31,
        // with the letter E.
        locate(kFirstOfferRow + (n - 1) / kOffersPerRow, kFirstOfferColumn + ((n - 1) % kOffersPerRow) * kOfferWidth);
        printText(std::string(1, static_cast<char>('A' + n - 1)));
        printText("> ");
        printText(slot.name);
        formatUsing("$$##,###", slot.price);
    }
}

}  // namespace kavelmir

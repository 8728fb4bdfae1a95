/*
 * Draws the status panel and the price board from a game state it only reads. The box is laid down
 * first and the values are printed over its blanks, each group after setting its own colours. The
 * box rows are strings built on first use and kept for later redraws. The price board starts with
 * a full panel, then prints its offers underneath.
 */
#include "engine/status_panel.hpp"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/format.hpp"
#include "console/prompts.hpp"
#include "engine/game_state.hpp"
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

// A box row from its pieces: a character, or a character repeated.
struct Run {
    char ch;
    int times = 1;
};

// The width is the sum of the counts, so a longer piece needs a shorter one beside it: the top row
// is 1 + 29 + 1 + 15 + 1 + 30 + 1 = 78.
std::string boxRow(std::initializer_list<Run> runs) {
    std::string out;
    for (const Run& run : runs) {
        out.append(static_cast<std::size_t>(run.times), run.ch);
    }
    return out;
}

std::string bodyRow(std::string_view label = {}) {
    std::string row = boxRow({{kWall}, {' ', 37}, {kWall}, {' ', 38}, {kWall}});
    // Replaces as many blanks as the label has characters, so the right-hand walls do not shift;
    // an empty label changes nothing.
    row.replace(8, label.size(), label);  // labels stand at columns 10 to 13
    return row;
}

// Rows 2 and 4 to 17 of the box, 78 characters each, printed from column 2.
// Row 3 is the theme's header row.
std::array<std::string, 15> fixedBoxRows() {
    std::array<std::string, 15> rows;
    rows[0] = boxRow({{kTopLeft}, {kLine, 29}, {kTeeDown}, {kLine, 15}, {kTeeDown}, {kLine, 30}, {kTopRight}});
    rows[1] = boxRow(
        {{kTeeRight}, {kLine, 29}, {kTeeUp}, {kLine, 7}, {kTeeDown}, {kLine, 7}, {kTeeUp}, {kLine, 30}, {kTeeLeft}});
    for (int row = 5; row <= 16; ++row) {
        // Screen row minus 3 is the index here and in drawBox; the labelled rows below replace
        // three of these plain ones.
        rows[static_cast<std::size_t>(row - 3)] = bodyRow();
    }
    rows[6 - 3] = bodyRow("Cash");
    rows[8 - 3] = bodyRow("Guns");
    rows[12 - 3] = bodyRow("Bank");
    rows[14] = boxRow({{kBottomLeft}, {kLine, 37}, {kTeeUp}, {kLine, 38}, {kBottomRight}});
    return rows;
}

const std::array<std::string, 15>& boxRows() {
    // Built at the first call only; the reference returned stays valid until the program ends.
    static const std::array<std::string, 15> rows = fixedBoxRows();
    return rows;
}

void drawBox() {
    const auto& rows = boxRows();
    locate(2, 2);
    printLine(rows[0]);
    locate(3, 2);
    printLine(themeText(Slot::panel_header_row));
    for (int row = 4; row <= 17; ++row) {
        locate(row, 2);
        printLine(rows[static_cast<std::size_t>(row - 3)]);
    }
}

void drawHoldings(const GameState& game) {
    // Counts printed lines, not items: if only items 2 and 7 are held, they stand on rows 5 and 6.
    int row = 5;
    for (int item = 1; item <= kItems; ++item) {
        const Holding& holding = game.holdings[item];
        if (holding.count > 0) {
            locate(row, 48);
            printText(holding.name);
            printText(" ");
            formatUsing("##,###,###,###", holding.count);
            ++row;
        }
    }
}

}  // namespace

void showStatusPanel(const GameState& game) {
    setColor(1, 7);
    clearScreen();
    setColor(7, 1);
    drawBox();

    setColor(15, 1);
    const int nameLength = static_cast<int>(game.currentLocationName.size());
    // Half the length is rounded down, so a name of 6 characters starts at 37 and one of 7 also at
    // 37.
    locate(3, 40 - nameLength / 2);
    printText(game.currentLocationName);

    setColor(7, 1);
    drawHoldings(game);
    locate(6, 15);
    formatUsing("$$#,###,###,###", game.cash);
    locate(8, 27);
    formatUsing("###", game.guns.count());
    if (game.health < 50) {
        setColor(4, 7);
    }
    locate(10, 10);
    formatUsing("Health           ###", game.health);
    // Ends the warning colours that low health may have set; otherwise the bank balance would be
    // printed in them.
    setColor(7, 1);
    locate(12, 15);
    formatUsing("$$#,###,###,###", game.bank);
    // The word "Debt" is printed here rather than in the box, so the row is empty when nothing is
    // owed.
    if (game.debt > 0) {
        setColor(4, 7);
        locate(14, 10);
        formatUsing("Debt $$#,###,###,###", game.debt);
    }

    // Set again because the debt line may have changed the colours, and row 1 lies outside the
    // box.
    setColor(1, 7);
    locate(1, 4);
    printText(dateText(game));
    locate(1, 66);
    formatUsing("Space ##,###", game.freeSpace);

    setNormalColours();
    locate(19, 1);
}

void showPriceBoard(const GameState& game) {
    showStatusPanel(game);
    locate(19, 2);
    printLine(themeText(Slot::price_board_heading));
    int n = 0;
    for (int item = 1; item <= kItems; ++item) {
        const MarketSlot& slot = game.market[item];
        // Skipped before n is raised, so the letters run on without gaps.
        if (slot.price == 0) {
            continue;
        }
        ++n;
        // Fills each row from left to right: n = 3 goes to row 20, column 57, and n = 4 to row 21,
        // column 5.
        locate(20 + (n - 1) / 3, 5 + ((n - 1) % 3) * 26);
        // 64 is one below the code of 'A', so n = 1 gives A.
        printText(std::string(1, static_cast<char>(64 + n)));
        printText("> ");
        printText(slot.name);
        formatUsing("$$##,###", slot.price);
    }
}

}  // namespace kavelmir

// Events that only tell something: a bystander's remark, a stop on the way
// and a song.

#include <string>

#include "console/console.hpp"
#include "console/prompts.hpp"
#include "engine/events/kinds.hpp"
#include "engine/screens/status_panel.hpp"
#include "engine/state/draws.hpp"
#include "engine/state/game_state.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

constexpr std::string_view kQuote = "\"";

void printRemark(int remark) {
    if (remark >= 1 && remark <= 27) {
        printText(themeText(quipSlot(remark)));
    } else if (remark == 28) {
        printText(themeText(Slot::quip_28_lead));
        printText(kQuote);
        printText(themeText(Slot::quip_28_title));
        printText(kQuote);
        printText("?");
    } else if (remark == 29) {
        printText(themeText(Slot::quip_29_lead));
        printText(kQuote);
        printText(themeText(Slot::quip_29_body));
        printText(kQuote);
    } else if (remark == 30) {
        printText(themeText(Slot::quip_30));
    } else {
        printText(themeText(Slot::quip_other));
    }
}

// Song credits quote their titles with backquotes; on screen they become
// double quotes.
std::string withDoubleQuotes(std::string_view credit) {
    std::string text(credit);
    for (std::size_t at = text.find('`'); at != std::string::npos; at = text.find('`', at)) {
        text[at] = '"';
    }
    return text;
}

}  // namespace

void hearRemark(const GameState& game) {
    showStatusPanel(game);
    printLine(themeText(Slot::quip_intro));
    printText("    ");
    printText(kQuote);
    printRemark(floorOf(draw() * 32));
    printText(kQuote);
    printLine("...");
    if (floorOf(draw() * 5) == 1) {
        printLine(themeText(Slot::quip_afterthought));
    }
    pressSpaceToContinue();
}

void stopAWhile(const GameState& game) {
    showStatusPanel(game);
    printText(" You stopped to ");
    if (floorOf(draw() * 4) == 1) {
        printLine(themeText(Slot::stop_plain));
    } else {
        printText(themeText(Slot::stop_smoke_lead));
        const bool holdsItem12 = game.holdings[kItem12].count > 0;
        const bool smokesIt = floorOf(draw() * 2) == 1;  // drawn whether or not there is any
        if (holdsItem12 && smokesIt) {
            printLine(themeText(Slot::stop_item12));
        } else {
            const int other = floorOf(draw() * 10);
            if (other == 1) {
                printLine(themeText(Slot::stop_alt1));
            } else if (other >= 2 && other <= 4) {
                printLine(themeText(Slot::stop_alt2));
            } else {
                printLine(themeText(Slot::stop_alt3));
            }
        }
    }
    pressSpaceToContinue();
}

// No line end after the full stop: the pause prompt has its own place.
void hearSong(const GameState& game) {
    showStatusPanel(game);
    printText(" You hear someone playing ");
    const int song = floorOf(draw() * 20);
    const Slot credit = song >= 1 && song <= 17 ? songSlot(song) : Slot::song_other;
    printText(withDoubleQuotes(themeText(credit)));
    printText(".");
    pressSpaceToContinue();
}

}  // namespace kavelmir

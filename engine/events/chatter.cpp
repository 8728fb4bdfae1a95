// Events that only tell something: a bystander's remark, a stop on the way
// and a song.

#include <string>

#include "console/console.hpp"
#include "console/prompts.hpp"
#include "engine/events/event_operations.hpp"
#include "engine/screens/questions.hpp"
#include "engine/screens/status_panel.hpp"
#include "engine/state/draws.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/run_context.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

constexpr std::string_view kQuote = "\"";

// The remarks by number: 1 to 27 are one slot each; 28 quotes a title and
// asks, 29 quotes what was said, 30 has a slot of its own, any other number
// the theme's catch-all remark.
constexpr int kLastPlainRemark = 27;
constexpr int kTitleQuestionRemark = 28;
constexpr int kQuotedSayingRemark = 29;
constexpr int kLastOwnSlotRemark = 30;

// Songs 1 to 17 have a credit each; any other number the catch-all credit.
constexpr int kLastCreditedSong = 17;

void printRemark(const RunContext& run, int remark) {
    if (remark >= 1 && remark <= kLastPlainRemark) {
        printText(themeText(run, quipSlot(remark)));
    } else if (remark == kTitleQuestionRemark) {
        printText(themeText(run, Slot::quip_28_lead));
        printText(kQuote);
        printText(themeText(run, Slot::quip_28_title));
        printText(kQuote);
        printText("?");
    } else if (remark == kQuotedSayingRemark) {
        printText(themeText(run, Slot::quip_29_lead));
        printText(kQuote);
        printText(themeText(run, Slot::quip_29_body));
        printText(kQuote);
    } else if (remark == kLastOwnSlotRemark) {
        printText(themeText(run, Slot::quip_30));
    } else {
        printText(themeText(run, Slot::quip_other));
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

void hearRemark(RunContext& run) {
    showStatusPanel(run);
    printLine(themeText(run, Slot::quip_intro));
    printText("    ");
    printText(kQuote);
    printRemark(run, floorOf(draw(run) * 32));
    printText(kQuote);
    printLine("...");
    if (floorOf(draw(run) * 5) == 1) {
        printLine(themeText(run, Slot::quip_afterthought));
    }
    pressSpaceToContinue();
}

void stopAWhile(RunContext& run) {
    const GameState& game = run.game;
    showStatusPanel(run);
    printText(" You stopped to ");
    if (floorOf(draw(run) * 4) == 1) {
        printLine(themeText(run, Slot::stop_plain));
    } else {
        printText(themeText(run, Slot::stop_smoke_lead));
        const bool holdsItem12 = game.holdings[kItem12].count > 0;
        const bool smokesIt = floorOf(draw(run) * 2) == 1;  // drawn whether or not there is any
        if (holdsItem12 && smokesIt) {
            printLine(themeText(run, Slot::stop_item12));
        } else {
            const int other = floorOf(draw(run) * 10);
            if (other == 1) {
                printLine(themeText(run, Slot::stop_alt1));
            } else if (other >= 2 && other <= 4) {
                printLine(themeText(run, Slot::stop_alt2));
            } else {
                printLine(themeText(run, Slot::stop_alt3));
            }
        }
    }
    pressSpaceToContinue();
}

// No line end after the full stop: the pause prompt has its own place.
void hearSong(RunContext& run) {
    showStatusPanel(run);
    printText(" You hear someone playing ");
    const int song = floorOf(draw(run) * 20);
    const Slot credit = song >= 1 && song <= kLastCreditedSong ? songSlot(song) : Slot::song_other;
    printText(withDoubleQuotes(themeText(run, credit)));
    printText(".");
    pressSpaceToContinue();
}

}  // namespace kavelmir

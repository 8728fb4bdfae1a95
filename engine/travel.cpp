#include "engine/travel.hpp"

#include <string>

#include "console/console.hpp"
#include "console/format.hpp"
#include "console/prompts.hpp"
#include "engine/screens/questions.hpp"
#include "engine/screens/screen_layout.hpp"
#include "engine/screens/status_panel.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/run_context.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

using namespace layout::travel;

// Six places in two rows of three; each slot is 28 columns wide whatever the
// length of the name before it.
void listDestinations(RunContext& run) {
    const GameState& game = run.game;
    for (int n = 1; n <= kLocations; ++n) {
        locate(kFirstRow + (n - 1) / kPerRow, kFirstColumn + ((n - 1) % kPerRow) * kWidth);
        printText(numberText(n));
        printText(".  ");
        printText(game.locationNames[n]);
    }
}

// The digit of a destination, 1 to the number of places; nothing else leaves
// the list.
int waitForDestination() {
    static_assert(kLocations <= 9, "every place is chosen by one digit");
    for (;;) {
        const char digit = waitForKey().asCharacter();
        if (digit >= '1' && digit < '1' + kLocations) {
            return digit - '0';
        }
    }
}

// The banner blinks three times in the header, one step per tick change,
// and ends hidden (blue on blue).
void playTravelBanner(const RunContext& run) {
    for (int phase = 7; phase >= 1; --phase) {
        setColor(phase % 2 == 1 ? kBannerHidden : kBannerShown);
        for (int step = 0; step < 3; ++step) {
            locate(kBanner);
            printLine(themeText(run, Slot::travel_banner));
            waitTicks(1);
        }
    }
}

}  // namespace

Journey travelMenu(RunContext& run) {
    GameState& game = run.game;
    showStatusPanel(run);
    listDestinations(run);
    setQuestionColours();
    locate(kPrompt);
    setCursorVisible(true);
    printText(themeText(run, Slot::travel_prompt));
    setNormalColours();

    const auto oldLocation = game.location;
    game.location = static_cast<std::int16_t>(waitForDestination());
    setCursorVisible(false);
    if (game.location == oldLocation) {
        return Journey::stayed;  // back to the board
    }
    playTravelBanner(run);
    return Journey::travelled;
}

}  // namespace kavelmir

#include "engine/travel.hpp"

#include <string>

#include "console/console.hpp"
#include "console/format.hpp"
#include "console/prompts.hpp"
#include "engine/game_state.hpp"
#include "engine/status_panel.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

// Six places in two rows of three; each slot is 28 columns wide whatever the
// length of the name before it.
void listDestinations(const GameState& game) {
    for (int n = 1; n <= kLocations; ++n) {
        locate(19 + (n - 1) / 3, 4 + ((n - 1) % 3) * 28);
        printText(numberText(n));
        printText(".  ");
        printText(game.locationNames[n]);
    }
}

// The digit of a destination, 1 to 6; nothing else leaves the list.
int waitForDestination() {
    for (;;) {
        const std::string key = waitForKey();
        if (!key.empty() && key[0] >= '1' && key[0] <= '6') {
            return key[0] - '0';
        }
    }
}

// The banner blinks three times in the header, one step per tick change,
// and ends hidden (blue on blue).
void playTravelBanner() {
    for (int phase = 7; phase >= 1; --phase) {
        if (phase % 2 == 1) {
            setColor(1, 1);
        } else {
            setColor(15, 1);
        }
        for (int step = 0; step < 3; ++step) {
            locate(3, 34);
            printLine(themeText(Slot::travel_banner));
            waitTicks(1);
        }
    }
}

}  // namespace

void travelMenu(GameState& game) {
    showStatusPanel(game);
    listDestinations(game);
    setQuestionColours();
    locate(25, 32);
    setCursorVisible(true);
    printText(themeText(Slot::travel_prompt));
    setNormalColours();

    const auto oldLocation = game.location;
    game.location = static_cast<std::int16_t>(waitForDestination());
    setCursorVisible(false);
    if (game.location == oldLocation) {
        return;  // staying put: back to the board
    }
    game.travelled = true;
    playTravelBanner();
}

}  // namespace kavelmir

// Travel: the destination list, staying put, and the journey with its banner.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/scripted/controls.hpp"
#include "engine/travel.hpp"
#include "support/game_fixture.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

class Travel : public GameTest {
protected:
    // The keys are queued before the menu starts, and the old result is cleared, so journey holds
    // a value only if travelMenu returned during this call. It stays empty when the menu was still
    // polling after the last key.
    void travel(const std::vector<std::string>& typed) {
        keys(typed);
        journey.reset();
        untilKeysRunOut([&] { journey = travelMenu(run); });
    }

    std::optional<Journey> journey;
};

TEST_F(Travel, ListsTheSixPlacesInTwoRowsWithTheirBlanks) {
    travel({});
    EXPECT_EQ(screenRow(19), paddedRow({{4, " 1.  Honda"}, {32, " 2.  Varnes"}, {60, " 3.  Yamaha      "}}));
    EXPECT_EQ(screenRow(20), paddedRow({{4, " 4.  Kawasaki "}, {32, " 5.  Shitty Bikes"}, {60, " 6.  Suzuki  "}}));
    // The prompt is 16 characters long and starts at column 32, so it fills columns 32 to 47 and
    // the cursor waits at column 48.
    EXPECT_EQ(screenRow(25), paddedRow("Where to, dude ?", 32));
    EXPECT_EQ(cellColours(25, 32, 1), "57");
    EXPECT_EQ(cellColours(19, 5, 1), "07");
    EXPECT_TRUE(screenFrame().cursorVisible);
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorColumn(), 48);
}

TEST_F(Travel, OnlyTheDigitsOneToSixLeaveTheList) {
    // The cursor key is two bytes, the first of them NUL, so its length is given; built from the
    // bare literal, the string would end before it began.
    travel({"0", "7", "9", "a", "A", "\r", "\x1b", std::string("\0H", 2)});
    EXPECT_EQ(game.location, 1);
    EXPECT_TRUE(screenFrame().cursorVisible);  // still waiting
}

TEST_F(Travel, ChoosingTheCurrentPlaceChangesNothing) {
    game.location = 4;
    // Taken before the menu runs, because only the difference shows whether time passed.
    const std::uint32_t ticks = scripted::ticks();
    travel({"4"});
    EXPECT_EQ(game.location, 4);
    EXPECT_EQ(journey, Journey::stayed);
    EXPECT_EQ(scripted::ticks(), ticks);  // no banner
    EXPECT_FALSE(screenFrame().cursorVisible);
}

TEST_F(Travel, AJourneyBlinksTheBannerForTwentyOneTickChanges) {
    const std::uint32_t ticks = scripted::ticks();
    const int frames = scripted::framesShown();
    travel({"5"});
    EXPECT_EQ(game.location, 5);
    EXPECT_EQ(journey, Journey::travelled);
    EXPECT_EQ(scripted::ticks(), ticks + 21);
    // A lower bound, since the menu draws frames of its own besides those of the banner.
    EXPECT_GE(scripted::framesShown() - frames, 21);  // every step is shown
    EXPECT_EQ(cellText(3, 34, 12), " Vrooooooom!");
    EXPECT_EQ(cellColours(3, 34, 12), "11 11 11 11 11 11 11 11 11 11 11 11");
    EXPECT_FALSE(screenFrame().cursorVisible);
}

}  // namespace

}  // namespace kavelmir

// Travel: the destination list, staying put, and the journey with its banner.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "console/scripted/controls.hpp"
#include "engine/travel.hpp"
#include "support/game_fixture.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

// A screen row of texts placed at their columns.
std::string row(std::initializer_list<std::pair<int, std::string>> pieces) {
    std::string text(80, ' ');
    for (const auto& [column, piece] : pieces) {
        text.replace(static_cast<std::size_t>(column - 1), piece.size(), piece);
    }
    return text;
}

class Travel : public GameTest {
protected:
    void travel(const std::vector<std::string>& typed) {
        keys(typed);
        journey.reset();
        untilKeysRunOut([&] { journey = travelMenu(game); });
    }

    std::optional<Journey> journey;
};

TEST_F(Travel, ListsTheSixPlacesInTwoRowsWithTheirBlanks) {
    travel({});
    EXPECT_EQ(screenRow(19), row({{4, " 1.  Honda"}, {32, " 2.  Varnes"}, {60, " 3.  Yamaha      "}}));
    EXPECT_EQ(screenRow(20), row({{4, " 4.  Kawasaki "}, {32, " 5.  Shitty Bikes"}, {60, " 6.  Suzuki  "}}));
    EXPECT_EQ(screenRow(25), std::string(31, ' ') + "Where to, dude ?" + std::string(33, ' '));
    EXPECT_EQ(rowColours(screenFrame(), 25).substr(3 * 31, 2), "57");
    EXPECT_EQ(rowColours(screenFrame(), 19).substr(3 * 4, 2), "07");
    EXPECT_TRUE(screenFrame().cursorVisible);
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorColumn(), 48);
}

TEST_F(Travel, OnlyTheDigitsOneToSixLeaveTheList) {
    travel({"0", "7", "9", "a", "A", "\r", "\x1b", std::string("\0H", 2)});
    EXPECT_EQ(game.location, 1);
    EXPECT_TRUE(screenFrame().cursorVisible);  // still waiting
}

TEST_F(Travel, ChoosingTheCurrentPlaceChangesNothing) {
    game.location = 4;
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
    EXPECT_GE(scripted::framesShown() - frames, 21);  // every step is shown
    std::string banner;
    for (int column = 34; column <= 45; ++column) {
        banner += static_cast<char>(cell(3, column).ch);
    }
    EXPECT_EQ(banner, " Vrooooooom!");
    EXPECT_EQ(rowColours(screenFrame(), 3).substr(3 * 33, 3 * 12 - 1), "11 11 11 11 11 11 11 11 11 11 11 11");
    EXPECT_FALSE(screenFrame().cursorVisible);
}

}  // namespace

}  // namespace kavelmir

// Events that only tell something: the bystander's remark, the stop and the song.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/console.hpp"
#include "console/scripted/controls.hpp"
#include "engine/random_events.hpp"
#include "engine/state/draws.hpp"
#include "support/encounter_fixture.hpp"
#include "support/encounter_theme.hpp"
#include "support/holdings.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

// Plays the events that only print text, and checks the words, the count of random draws and the
// unchanged game. Each test first searches for a random state from which the draws, taken in the
// event's own order, lead to the wanted case. It then plays the event from that state and compares
// the final random state with the start moved on by a fixed number of draws. The search conditions
// must therefore take their draws in the same order as the event, or the state found leads to
// another case.
class ChatterEvent : public EncounterTest {
protected:
    // One SPACE is queued for the closing pause. A second question would make playFrom report
    // true, and a missing pause would leave the key unused, so both show up. The random state
    // belongs to run and not to game, so callers check it themselves.
    void play(std::uint32_t start) {
        const std::string before = describeState(game);
        keys({" "});
        EXPECT_FALSE(playFrom(start, [this] { runRandomEvent(run); }));
        EXPECT_EQ(scripted::keysLeft(), 0U);
        EXPECT_EQ(describeState(game), before) << "talk changes nothing";
    }
};

// What remark q prints between the quotes.
std::string remarkText(int q) {
    // Values 0 and 28 to 31 are spelled out here, 0 and 31 sharing one text; the others are read
    // from the theme.
    switch (q) {
    case 28: return "Wasn't that actress great in \"Some Movie\"?";
    case 29: return "Just say \"No... well, maybe... ok, what the hell!\"";
    case 30: return "Would you like a jelly baby?";
    case 0:
    case 31: return "Drugs can be your friend!";
    default: return std::string(encounterTheme().text(quipSlot(q)));
    }
}

class Remark : public ChatterEvent, public ::testing::WithParamInterface<int> {};

TEST_P(Remark, IsQuotedFourBlanksIn) {
    const int q = GetParam();
    // The three conditions are the event die, the remark number and the afterthought draw. The
    // last must not be 1, or a third row would be printed; it is still taken, hence three draws.
    const std::uint32_t start =
        stateWhere([this, q] { return dieIn(13, 15) && floorDraw(32) == q && floorDraw(5) != 1; });
    play(start);
    EXPECT_EQ(run.random.state, stateAfterDraws(start, 3));
    expectMessageRows(
        {" Drunken Wes sitting next to you said,   ", "    \"" + remarkText(q) + "\"...", "", "", "", "", ""});
}

// The upper bound of Range is exclusive, so q runs from 0 to 31, the whole range of floorDraw(32).
INSTANTIATE_TEST_SUITE_P(RandomEvent, Remark, ::testing::Range(0, 32));

TEST_F(ChatterEvent, RemarkSometimesHasAnAfterthought) {
    // Remark 29 holds quotes of its own, so the expected row closes with two double quotes in a
    // row.
    const std::uint32_t start =
        stateWhere([this] { return dieIn(13, 15) && floorDraw(32) == 29 && floorDraw(5) == 1; });
    play(start);
    expectMessageRows({" Drunken Wes sitting next to you said,   ",
                       "    \"Just say \"No... well, maybe... ok, what the hell!\"\"...",
                       " (then he bitches at Lou for another hour)   .", "", "", "", ""});
}

TEST_F(ChatterEvent, StopOnTheWay) {
    struct Case {
        const char* name;
        bool holdsItem12;
        int plainDie, smokeDie, otherDie;  // -1: the draw is not taken
        std::string ending;
    };
    // A plainDie of 1 ends the choice after two draws. Otherwise smokeDie is drawn even without
    // item 12, but a 1 settles the matter only when the item is held; in the other cases otherDie
    // picks the ending.
    const Case cases[] = {
        {"plain", true, 1, -1, -1, "take a piss."},
        {"item 12", true, 0, 1, -1, "puff on bong."},
        {"item 12 not smoked", true, 2, 0, 1, "puff on pipe."},
        {"no item 12", false, 3, 1, 1, "puff on pipe."},
        {"second", false, 0, 0, 2, "puff on cheroot."},
        {"second again", false, 0, 1, 4, "puff on cheroot."},
        {"third", false, 0, 0, 0, "puff on cigarillo."},
        {"third again", true, 0, 0, 5, "puff on cigarillo."},
        {"third at nine", false, 0, 1, 9, "puff on cigarillo."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game = encounterDay();
        if (c.holdsItem12) {
            hold(game, 12, 1);
        }
        const std::uint32_t start = stateWhere([this, &c] {
            // Only being 1 or not matters here, so a row with plainDie 0, 2 or 3 accepts any draw
            // other than 1.
            if (!dieIn(20, 20) || (floorDraw(4) == 1) != (c.plainDie == 1)) {
                return false;
            }
            if (c.smokeDie >= 0 && (floorDraw(2) == 1) != (c.smokeDie == 1)) {
                return false;
            }
            // A row with otherDie -1 is accepted without a further draw, as the event takes none
            // there.
            return c.otherDie < 0 || floorDraw(10) == c.otherDie;
        });
        play(start);
        // The event die and the plain draw make 2; "item 12" adds one for 3, and "no item 12" adds
        // both for 4.
        const int draws = 2 + (c.smokeDie >= 0 ? 1 : 0) + (c.otherDie >= 0 ? 1 : 0);
        EXPECT_EQ(run.random.state, stateAfterDraws(start, draws));
        expectMessageRows({" You stopped to " + c.ending, "", "", "", "", "", ""});
    }
}

struct SongCase {
    int die;
    std::string credit;
};
void PrintTo(const SongCase& c, std::ostream* out) { *out << "song " << c.die; }

class Song : public ChatterEvent, public ::testing::WithParamInterface<SongCase> {};

TEST_P(Song, BackquotesBecomeDoubleQuotesAndNoLineEnd) {
    const SongCase& c = GetParam();
    const std::uint32_t start = stateWhere([this, &c] { return dieIn(21, 21) && floorDraw(20) == c.die; });
    play(start);
    EXPECT_EQ(run.random.state, stateAfterDraws(start, 2));
    const std::string line = " You hear someone playing " + c.credit + ".";
    expectMessageRows({line, "", "", "", "", "", ""});
    EXPECT_EQ(cursorRow(), 19);
    // The cursor rests just after the full stop on the same row: the line for song 17 is 42
    // characters long, so the column is 43.
    EXPECT_EQ(cursorColumn(), static_cast<int>(line.size()) + 1);
}

// Songs 0, 18 and 19 share one credit. Song 3 keeps its apostrophe, since only backquotes are
// turned, and song 17 shows that the full stop follows even an exclamation mark.
INSTANTIATE_TEST_SUITE_P(RandomEvent, Song,
                         ::testing::Values(SongCase{0, "\"Any Other Song\" by Anybody At All"},
                                           SongCase{1, "\"Song One\" by The Firsts"},
                                           SongCase{3, "\"Song Three' by The Thirds"},
                                           SongCase{16, "\"Sixteen\" by The Sixteens"}, SongCase{17, "Bare Seventeen!"},
                                           SongCase{18, "\"Any Other Song\" by Anybody At All"},
                                           SongCase{19, "\"Any Other Song\" by Anybody At All"}));

}  // namespace

}  // namespace kavelmir

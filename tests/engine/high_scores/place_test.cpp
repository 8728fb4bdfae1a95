// Where a result goes in the table.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/high_scores/table.hpp"
#include "support/score_fixture.hpp"

namespace kavelmir {

namespace {

// Tests choosing a place and inserting at it separately: findHighScorePlace returns a 1-based
// place or nullopt, while insertHighScore shifts the entries for a place it is handed. Tables come
// from fullTable or from tableOf, which names its entries e1, e2 and so on and leaves positions
// past the list's end default-constructed. The list given to tableOf must therefore be no longer
// than the table's 20 entries.
HighScoreTable tableOf(const std::vector<std::int32_t>& scores) {
    HighScoreTable table;
    for (std::size_t k = 0; k < scores.size(); ++k) {
        table[k] = scoreEntry("e" + std::to_string(k + 1), scores[k]);
    }
    return table;
}

TEST(HighScorePlace, FindsTheFirstPlaceScoringBelowTheResult) {
    struct Case {
        const char* what;
        HighScoreTable table;
        std::int32_t netWorth;
        std::optional<int> place;
    };
    const HighScoreTable full = fullTable();  // 250,000 down to 22,000
    // The comparison is strict and an empty entry counts as 0, so 1 takes place 1 of an empty
    // table but 0 gets none. With 500, 400, 300 a result of 300 passes its equal and lands on the
    // empty 4th entry.
    const std::vector<Case> cases = {
        {"empty table, positive", HighScoreTable{}, 1, 1},
        {"empty table, zero", HighScoreTable{}, 0, std::nullopt},
        {"empty table, negative", HighScoreTable{}, -5, std::nullopt},
        {"full, equal to the 20th", full, 22000, std::nullopt},
        {"full, below the 20th", full, 21999, std::nullopt},
        {"full, just above the 20th", full, 22001, 20},
        {"full, equal to the 19th", full, 34000, 20},
        {"full, above the best", full, 250001, 1},
        {"full, tie with the best goes below it", full, 250000, 2},
        {"tie with the 3rd of three", tableOf({500, 400, 300}), 300, 4},
        {"the lowest possible score is beaten",
         tableOf({5, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, INT32_MIN}), -4050, 20},
        {"nothing beats the highest", tableOf(std::vector<std::int32_t>(20, INT32_MAX)), INT32_MAX, std::nullopt},
        // Taken as it stands: the smallest position with a lower score wins,
        // even in a table that is not sorted.
        {"unsorted", tableOf({100, 900, 50}), 150, 1},
        {"unsorted, low entries at the end only",
         tableOf({900, 800, 900, 900, 900, 900, 900, 900, 900, 900, 900, 900, 900, 900, 900, 900, 900, 900, 900, 100}),
         850, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findHighScorePlace(c.table, c.netWorth), c.place) << c.what;
    }
}

TEST(HighScorePlace, InsertingMovesTheRestDownAndDropsTheTwentieth) {
    const HighScoreTable full = fullTable();
    const HighScoreEntry fresh = scoreEntry("Fresh", 200000);
    // Places 1 and 20 are the edges: at 1 no entry stays put, at 20 none moves down and the old
    // 20th is simply replaced. For place 7, entries 1 to 6 stay and the old 7th to 19th become the
    // 8th to 20th.
    for (int place : {1, 7, 19, 20}) {
        HighScoreTable table = full;
        insertHighScore(table, place, fresh);
        const auto at = static_cast<std::size_t>(place - 1);
        for (std::size_t k = 0; k < at; ++k) {
            EXPECT_EQ(table[k], full[k]) << "place " << place << ", entry " << k + 1;
        }
        EXPECT_EQ(table[at], fresh);
        for (std::size_t k = at + 1; k < table.size(); ++k) {
            EXPECT_EQ(table[k], full[k - 1]) << "place " << place << ", entry " << k + 1;
        }
    }
}

// Checked in every build, assertions live or not: such a place would move
// entries past the table's end.
TEST(HighScorePlaceDeathTest, APlaceOutsideTheTableIsACallersMistake) {
    HighScoreTable table = fullTable();
    const HighScoreEntry fresh = scoreEntry("Fresh", 200000);
    // 21 and 0 are the nearest places outside. EXPECT_DEATH runs the call in a child process, so
    // the table here stays unchanged between rounds.
    for (int place : {21, 0, -1, INT_MIN, INT_MAX}) {
        EXPECT_DEATH(insertHighScore(table, place, fresh), "caller's mistake") << "place " << place;
    }
}

}  // namespace

}  // namespace kavelmir

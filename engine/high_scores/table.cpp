#include "engine/high_scores/table.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace kavelmir {

std::optional<int> findHighScorePlace(const HighScoreTable& table, std::int32_t netWorth) {
    std::optional<int> place;
    for (int k = kHighScoreEntries; k >= 1; --k) {
        if (table[static_cast<std::size_t>(k - 1)].score < netWorth) {
            place = k;
        }
    }
    return place;
}

void insertHighScore(HighScoreTable& table, int place, const HighScoreEntry& entry) {
    // A place outside the table would move entries past its end: that is
    // stopped in every build, not only where assertions are live.
    if (place < 1 || place > kHighScoreEntries) {
        std::fputs("insertHighScore: a place outside 1..20 is a caller's mistake\n", stderr);
        std::abort();
    }
    const auto index = static_cast<std::size_t>(place - 1);
    const auto at = table.begin() + static_cast<std::ptrdiff_t>(index);
    std::move_backward(at, table.end() - 1, table.end());
    *at = entry;
}

}  // namespace kavelmir

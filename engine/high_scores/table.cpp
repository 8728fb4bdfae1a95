#include "engine/high_scores/table.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>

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
    assert(place >= 1 && place <= kHighScoreEntries && "a place outside 1..20 is a caller's mistake");
    const auto index = static_cast<std::size_t>(place - 1);
    const auto at = table.begin() + static_cast<std::ptrdiff_t>(index);
    std::move_backward(at, table.end() - 1, table.end());
    *at = entry;
}

}  // namespace kavelmir

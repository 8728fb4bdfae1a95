#pragma once
// Guns written as the letters the game knows them by, B, 3, R and S, so that
// a test can set and compare them in one short text.

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "engine/state/game_state.hpp"

namespace kavelmir {

[[nodiscard]] inline GunSet gunsFrom(std::string_view letters) {
    GunSet guns;
    for (const char letter : letters) {
        switch (letter) {
        case 'B': guns.add(Gun::b); break;
        case '3': guns.add(Gun::three); break;
        case 'R': guns.add(Gun::r); break;
        case 'S': guns.add(Gun::s); break;
        default: throw std::invalid_argument(std::string("not a gun letter: ") + letter);
        }
    }
    return guns;
}

// The letters of the guns owned, in the order B, 3, R, S.
[[nodiscard]] inline std::string gunLetters(const GunSet& guns) {
    std::string letters;
    for (const auto& [gun, letter] : {std::pair{Gun::b, 'B'}, {Gun::three, '3'}, {Gun::r, 'R'}, {Gun::s, 'S'}}) {
        if (guns.has(gun)) {
            letters += letter;
        }
    }
    return letters;
}

}  // namespace kavelmir

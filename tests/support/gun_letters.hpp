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
        case 'B': guns.add(Gun::letterB); break;
        case '3': guns.add(Gun::letter3); break;
        case 'R': guns.add(Gun::letterR); break;
        case 'S': guns.add(Gun::letterS); break;
        default: throw std::invalid_argument(std::string("not a gun letter: ") + letter);
        }
    }
    return guns;
}

// The letters of the guns owned, in the order B, 3, R, S.
[[nodiscard]] inline std::string gunLetters(const GunSet& guns) {
    std::string letters;
    for (const auto& [gun, letter] :
         {std::pair{Gun::letterB, 'B'}, {Gun::letter3, '3'}, {Gun::letterR, 'R'}, {Gun::letterS, 'S'}}) {
        if (guns.has(gun)) {
            letters += letter;
        }
    }
    return letters;
}

}  // namespace kavelmir

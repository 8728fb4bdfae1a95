#include "engine/random_events.hpp"

#include "engine/events/kinds.hpp"
#include "engine/state/draws.hpp"
#include "engine/state/game_state.hpp"

namespace kavelmir {

Outcome runRandomEvent(GameState& game) {
    switch (floorOf(draw() * 22)) {
    case 1: loseStash(game, kItem3); break;
    case 2: loseStash(game, kItem12); break;
    case 3:
    case 4:
    case 5:
    case 6: offerWeapon(game); break;
    case 8:
    case 9:
    case 10:
    case 11: offerSpace(game); break;
    case 12: return putDare(game);
    case 13:
    case 14:
    case 15: hearRemark(game); break;
    case 16: meetFriend(game); break;
    case 17: runFromDogs(game); break;
    case 18: findGoods(game); break;
    case 19: loseCash(game); break;
    case 20: stopAWhile(game); break;
    case 21: hearSong(game); break;
    default: break;  // 0 and 7: a quiet day
    }
    return Outcome::goesOn;
}

}  // namespace kavelmir

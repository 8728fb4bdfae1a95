/*
 * Makes one draw, scales it to 22 faces and runs the event that face belongs to, so the more faces
 * an event has, the likelier it is: four for a weapon, one for the dogs.
 */
#include "engine/random_events.hpp"

#include "engine/events/event_operations.hpp"
#include "engine/state/draws.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/run_context.hpp"

namespace kavelmir {

Outcome runRandomEvent(RunContext& run) {
    switch (floorOf(draw(run) * 22)) {
    case 1: loseStash(run, kItem3); break;
    case 2: loseStash(run, kItem12); break;
    case 3:
    case 4:
    case 5:
    case 6: offerWeapon(run); break;
    case 8:
    case 9:
    case 10:
    case 11: offerSpace(run); break;
    // The one event whose own outcome goes back to the caller.
    case 12: return putDare(run);
    case 13:
    case 14:
    case 15: hearRemark(run); break;
    case 16: meetFriend(run); break;
    case 17: runFromDogs(run); break;
    case 18: findGoods(run); break;
    case 19: loseCash(run); break;
    case 20: stopAWhile(run); break;
    case 21: hearSong(run); break;
    default: break;  // 0 and 7: a quiet day
    }
    return Outcome::goesOn;
}

}  // namespace kavelmir

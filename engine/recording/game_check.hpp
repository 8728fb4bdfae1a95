#pragma once
// The check lines of a recording. Before each day's turn (before its
// interest and the market's draws) and once after a game's end (its net
// worth in the cash, before any name) a recorded run writes the digest of
// the game at that moment; a replay computes the same digest at the same
// point and compares, so that a build that plays the keys otherwise stops
// at once, naming the line, the day and the game.
//
// The digest is FNV-1a 64 (offset basis 0xcbf29ce484222325, prime
// 0x100000001b3) over these bytes, every number little-endian, in this
// order:
//
//   day       int16    the day of December, 1..31
//   year      int16
//   location  int16    1..6
//   cash      int32    (the net worth after the game's end)
//   debt      int32
//   bank      int32
//   health    int16
//   space     int16    free space
//   carried   int16
//   heat      int16
//   guns      uint8    bit 0 for gun B, 1 for 3, 2 for R, 3 for S
//   holdings  int16 x the catalogue's items, item 1 first
//   random    uint32   the random source's state
//
// Changing the hash or the layout makes a new format of recording, not new
// rules.

#include <cstdint>

namespace kavelmir {

struct GameState;
struct RunContext;

[[nodiscard]] std::uint64_t gameDigest(const GameState& game, std::uint32_t randomState);

// The start of the run's next game: counted, and marked on the tape; a
// replay whose recording starts another game there has drifted.
void startGameOnTape(RunContext& run);
// The check line of the game as it stands: written when recording, compared
// when replaying (a difference ends the replay with status 1).
void checkGameOnTape(RunContext& run);
// Marks that a name for the table follows, when recording.
void markNameEntryOnTape(RunContext& run);
// True, and the mark passed over, when a replay's next step is that mark:
// the recorder was asked for a name.
[[nodiscard]] bool takeNameEntryFromTape(RunContext& run);

}  // namespace kavelmir

#pragma once
// Verifying a recording: its games replayed without a terminal, at full
// speed, nothing drawn, no waits, no high-score file read or written, every
// check line compared with the game as it plays, and what each game came to.
// A server links this (the library recording_verify) to verify recordings
// in its own process, one after another: nothing of one verification stays
// for the next. One at a time, though: the console's screen, which every
// game draws on, is the process's one (a server verifying in parallel runs
// a process for each).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.hpp"

namespace kavelmir {

// One game of a verified recording.
struct VerifiedGame {
    std::string program;  // "kavelmir", as the header names it
    std::string version;  // "1.0", the version of the program that recorded it
    int rules = 0;        // the rules version the recording was played by
    std::string seed;     // the run's seed as its header writes it ("43200.00")
    std::string date;     // the run's date, "MM-DD-YYYY"
    int game = 0;         // 1, 2, ... in the order of the run
    int days = 0;         // the day the game ended on, or the recording stopped on
    // How it ended: "days" (the last day played), "killed", "dare" (a fatal
    // dare taken), "ran-out" (the recording stopped before the game did) or
    // "cut" (the recording ends inside a line).
    std::string end;
    std::int32_t netWorth = 0;        // cash less debt plus bank, when it ended
    bool dead = false;                // health gone
    std::optional<std::string> name;  // the name typed for the high-score table
};

struct Verification {
    std::vector<VerifiedGame> games;  // every game verified, up to a fault
    bool ok = false;                  // the whole recording played and every check agreed
    std::string error;                // one line saying why, when not ok
};

// Verifies the recording `text`, whose file is called `fileName` in the
// messages ("game.rec:212: the game has drifted from its recording on day
// 9 of game 1"). Recordings of either program are taken.
[[nodiscard]] Verification verifyRecording(std::string_view text, std::string_view fileName);

// One game as a line of JSON Lines, without its newline:
//   {"program":"kavelmir","version":"1.0","rules":1,"seed":"43200.00",
//    "date":"12-05-1996","game":1,"days":31,"end":"days","net_worth":12345,
//    "dead":false,"name":"Trader"}
[[nodiscard]] std::string verifiedGameJson(const VerifiedGame& game);

// Plays `keys` on the scripted device as a recorded run of `program`
// ("kavelmir" or "gravolta") from `seed` ("43200.00") on `date`
// ("12-05-1996"), and gives the recording exactly as --record would have
// written it. For tests and benchmarks.
[[nodiscard]] std::string recordKeys(std::string_view program, std::string_view seed, std::string_view date,
                                     const std::vector<Key>& keys);

}  // namespace kavelmir

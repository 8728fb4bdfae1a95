#pragma once
// The keys of a run on tape. While recording, every key the console hands to
// the game is written to the recording's file at once, one line and one
// write per key, so that a crash or Ctrl+C leaves every key taken so far;
// keys the device never hands over (type-ahead dropped at the fatal stop,
// keys typed at a window too small for the game) are not the game's and are
// not written. While replaying, the console hands the game the tape's keys
// instead of the device's, at a pace a person can follow, and reads the
// device only for the player's say over the replay: SPACE pauses and
// resumes, Esc or Q ends it, and nothing else typed counts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.hpp"

namespace kavelmir {

// One step of a tape: a key, or (no key) a mark set between the keys, which
// the game takes with tapeTakeMark. `line` is where it stands in its file.
struct TapeStep {
    Key key;
    int line = 0;
};

struct TapeReplay {
    std::vector<TapeStep> steps;
    // So many times the pace of about 4 keys a second; 0 hands keys over as
    // fast as the device shows the frames, and tick waits do not sleep.
    int speed = 1;
    // Said on standard error when the steps run out before the game asks
    // for no more keys: the replay then stops at the screen it reached.
    std::string endNote;
};

// Records every key handed over from now on to `fd`, a file open for
// writing that the caller keeps open; -1 ends the recording.
void tapeRecordTo(int fd);
// Writes `line` among the keys, when recording: a mark for the reader of the
// recording. A recording that cannot be written stops the game, as it does
// for a key.
void tapeRecordLine(std::string_view line);
// Hands the game the keys of `replay` from now on, in place of the device's.
void tapePlay(TapeReplay replay);
// Back to the device's keys, nothing recorded.
void tapeEject();
[[nodiscard]] bool tapeIsPlaying();
// True, and the mark passed over, when a replay's next step is a mark.
[[nodiscard]] bool tapeTakeMark();

// For the console's own key reading. The next key of the replay, after the
// pace's wait; when the steps have run out, or the player ends the replay,
// the console is closed and ProgramStop{0} thrown.
[[nodiscard]] Key tapeNextKey();
// Writes `key`, when recording, as the game has taken it. The failure's
// text when it could not be written; the recording has then ended.
[[nodiscard]] std::optional<std::string> tapeNoteTaken(Key key);
// Whether tick waits sleep: not in a replay at full speed.
[[nodiscard]] bool tapeTicksSleep();

}  // namespace kavelmir

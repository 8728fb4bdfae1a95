#pragma once
// The keys of a run on tape, one object that the run holds and the console
// reaches through the pointer it is opened with. While recording, every key
// the console hands to the game is written to the recording at once, one
// line and one write per key, so that a crash or Ctrl+C leaves every key
// taken so far; keys the device never hands over (type-ahead dropped at the
// fatal stop, keys typed at a window too small for the game) are not the
// game's and are not written. While replaying, the console hands the game
// the tape's keys instead of the device's, at a pace a person can follow,
// and reads the device only for the player's say over the replay: SPACE
// pauses and resumes, Esc or Q ends it, and nothing else typed counts.
//
// The tape itself never reads the device nor calls the console: it keeps
// the steps, the pace and the notes, and the console does the waiting.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/key.hpp"
#include "console/recorded_step.hpp"

namespace kavelmir {

// Where a recording goes, from its making to its close: a file (whose
// descriptor it owns and closes), or memory (the browser's, a test's).
class RecordingOutput {
public:
    RecordingOutput() = default;  // nowhere
    RecordingOutput(const RecordingOutput&) = delete;
    RecordingOutput& operator=(const RecordingOutput&) = delete;
    RecordingOutput(RecordingOutput&& other) noexcept;
    RecordingOutput& operator=(RecordingOutput&& other) noexcept;
    ~RecordingOutput();

    [[nodiscard]] static RecordingOutput toMemory();
    // Takes over `fd`, open for writing on the file made at `path`.
    [[nodiscard]] static RecordingOutput toFile(int fd, std::string path);

    [[nodiscard]] bool isOpen() const { return fd_ >= 0 || inMemory_; }
    // Writes `text` in full: 0, or the error that stopped it.
    [[nodiscard]] int write(std::string_view text);
    // What a recording in memory holds.
    [[nodiscard]] const std::string& memory() const { return text_; }
    // Removes the file again and closes it: a run that took no key leaves
    // no file behind that would refuse the next --record of that name.
    void discard();

private:
    int fd_ = -1;
    bool inMemory_ = false;
    std::string path_;
    std::string text_;
};

// A recording to replay: its text, of which the body is read one line at a
// time as the game asks for it (the reader checked every line beforehand).
struct TapeReplay {
    std::string text;
    std::size_t bodyStart = 0;  // where the first step's line starts
    int bodyLine = 1;           // its number, from 1
    bool withMarks = true;      // game and check lines: the second format
    bool cut = false;           // the file ended inside a line, left out of `text`
    std::string fileName;       // for the notes
    // So many times the pace of about 4 keys a second; 0 hands keys over as
    // fast as the device shows the frames, and tick waits do not sleep.
    int speed = 1;
    // False for a verification: nobody watches, so nothing is shown, no
    // device is opened, and the keys come at once.
    bool watched = true;
};

class KeyTape {
public:
    // What a replay's player can do with a key.
    enum class Control : std::uint8_t { none, pause, end };

    KeyTape() = default;  // the device's keys, nothing recorded

    // Records every key handed over from now on, and the game's marks.
    void record(RecordingOutput output);
    // Hands the game the steps of `replay` from now on, in place of the device's keys.
    void play(TapeReplay replay);

    [[nodiscard]] bool isRecording() const { return output_.isOpen() && !failure_; }
    [[nodiscard]] bool isPlaying() const { return playing_; }
    [[nodiscard]] bool isWatched() const { return !playing_ || replay_.watched; }

    // Recording. Writes `key`, as the game has taken it. A step that cannot
    // be written ends the recording, not the game: the failure is kept for
    // the program to tell once the terminal is given back.
    void noteTaken(Key key);
    // Writes a mark of the game's among the keys.
    void recordMark(const RecordedStep& mark);
    [[nodiscard]] const std::optional<std::string>& recordingFailure() const { return failure_; }
    [[nodiscard]] int keysRecorded() const { return keysRecorded_; }
    [[nodiscard]] RecordingOutput& output() { return output_; }

    // Replaying. The next step, nothing when they have run out.
    [[nodiscard]] std::optional<RecordedStep> nextStep();
    void takeStep();
    [[nodiscard]] bool hasMarks() const { return replay_.withMarks; }
    [[nodiscard]] bool isCut() const { return replay_.cut; }
    // The tick waits before the next key at the replay's pace (the player's
    // keys are looked at before each and after the last).
    [[nodiscard]] int ticksBeforeKey();
    // At full speed: whether the player's keys are due a look at `tick`,
    // once a tick.
    [[nodiscard]] bool looksAtPlayersKeys(std::uint32_t tick);
    [[nodiscard]] bool ticksSleep() const { return !playing_ || (replay_.watched && replay_.speed > 0); }
    [[nodiscard]] int speed() const { return replay_.speed; }
    [[nodiscard]] static Control controlOf(Key key);

    // Where the game stands, for the notes: set by the game at each check.
    void setPlace(int game, int day);
    // "moves.rec:212: the game has drifted from its recording on day 9 of game 1"
    [[nodiscard]] std::string driftNote(int line) const;
    // The steps ran out before the game asked for no more keys.
    [[nodiscard]] std::string runOutNote() const;
    // What ended the replay, or the fatal stop of a verification.
    void setEndNote(std::string_view note) { endNote_ = note; }
    [[nodiscard]] const std::string& endNote() const { return endNote_; }

private:
    RecordingOutput output_;
    std::optional<std::string> failure_;
    int keysRecorded_ = 0;

    bool playing_ = false;
    TapeReplay replay_;
    std::size_t at_ = 0;      // where the next step's line starts
    int line_ = 0;            // its number
    int lastLine_ = 0;        // the last line taken, or the header's last
    int owedTwentieths_ = 0;  // pace waited for less than it asked, so far
    std::uint32_t lookedAtTick_ = 0;
    bool lookedAtOnce_ = false;
    int game_ = 0;
    int day_ = 0;
    std::string endNote_;

    void write(const std::string& line);
};

}  // namespace kavelmir

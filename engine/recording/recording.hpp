#pragma once
// A recording of a run: a short header, then every key the game took, one
// to a line, in the order it took them, and the game's marks between them:
//
//   recording format 2
//   program kavelmir 1.0
//   rules 1
//   seed 43200.25
//   date 12-24-2026
//   game 1
//   Space
//   check 5f1d0c7e93a2b486
//   B
//   A
//   2
//   0
//   Enter
//   ...
//
// The format line says how to read the rest. The program line names the
// program and its version, as --version prints them: a recording of the
// other program is refused, one of another version plays. The rules line
// is the version of the game's rules (rules.hpp) it was played by: another
// is refused, never played on. The seed starts the random source and the
// date is the one the high-score table is stamped with; with the keys they
// are all a game depends on, so a recording plays back to the same screens
// anywhere.
//
// The body (console/recorded_step.hpp reads and writes its lines): "game N"
// starts each game of the run, so that a reader knows which keys and checks
// are whose; "check" lines carry the game's digest before each day's turn
// and after its end (game_check.hpp), for a replay to notice at once where
// it took another path; "[name]" stands before the keys of a name typed for
// the high-score table (they run to the Enter or Esc that ends the name),
// so that a replay, which asks no name, knows which keys to pass over.
//
// Format 1, written before, has no rules line (it counts as rules 1) and no
// game or check lines; it still replays. A last line without its newline
// was cut short (a full disk) and is never played.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_tape.hpp"
#include "engine/recording/rules.hpp"
#include "engine/recording/seed.hpp"

namespace kavelmir {

// Raised whenever the lines mean something else than they did.
inline constexpr int kRecordingFormat = 2;

struct RecordingHeader {
    int format = kRecordingFormat;
    std::string program;  // "kavelmir"
    std::string version;  // "1.0"
    int rules = kRulesVersion;
    Seed seed;
    std::string date;  // "12-24-2026", as the table writes it
};

// A recording read and checked: its header, and the whole text of the file
// for the tape to play one line at a time.
struct Recording {
    RecordingHeader header;
    std::string text;           // the file's bytes, up to its last newline
    std::size_t bodyStart = 0;  // where the first line after the header starts
    int bodyLine = 0;           // its number
    bool cut = false;           // the file ended inside a line, left out of `text`
};

// The header's lines, each ended by a newline, in the current format.
[[nodiscard]] std::string recordingHeaderText(const RecordingHeader& header);

// "12-24-2026": two digits of a month 01 to 12, of a day 01 to 31, four of a
// year.
[[nodiscard]] bool isRecordingDate(std::string_view date);

// The recording in `text`, or one line saying what is wrong and on which line
// of `fileName` ("moves.txt:7: unknown key name 'Fx'"). `program` is the
// name of the program that is to play it; a recording of the other one is
// refused (an empty `program` takes either). Every line is checked here,
// none is kept apart from the text.
struct ParsedRecording {
    std::optional<Recording> recording;
    std::string error;
};
[[nodiscard]] ParsedRecording parseRecording(std::string text, std::string_view program, std::string_view fileName);

// The tape's replay of `recording`, read from `fileName`.
[[nodiscard]] TapeReplay replayOf(Recording recording, std::string fileName);

// The most a recording file may hold. A whole game takes a few kilobytes, so
// this is room for thousands of games in one run; anything longer (a device
// such as /dev/zero that never ends, a wrong file) is refused before it can
// fill the memory.
inline constexpr std::size_t kLongestRecording = std::size_t{16} << 20;

// The same from the file at `path`; a file that cannot be read, that is not
// a regular file (a FIFO, a terminal, a device: refused at once, before any
// read could wait), or is longer than kLongestRecording, is said so in the
// same way.
[[nodiscard]] ParsedRecording readRecordingFile(const std::string& path, std::string_view program);

// The bytes of the file at `path`, refused in the same way, unread.
struct RecordingText {
    std::optional<std::string> text;
    std::string error;
};
[[nodiscard]] RecordingText readRecordingText(const std::string& path);

}  // namespace kavelmir

#pragma once
// A recording of a run: a short header, then every key the game took, one
// to a line, in the order it took them:
//
//   recording format 1
//   program kavelmir 1.0
//   seed 43200.25
//   date 12-24-2026
//   Space
//   B
//   A
//   2
//   0
//   Enter
//
// The seed starts the random source and the date is the one the high-score
// table is stamped with; with the keys they are all a game depends on, so a
// recording plays back to the same screens anywhere. The line "[name]"
// stands before the keys of a name typed for the high-score table (they run
// to the Enter or Esc that ends the name), so that a replay, which asks no
// name, knows which keys to pass over. The program's version is there for
// the reader; a replay takes a recording of any version of the same
// program in the same format.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.hpp"
#include "engine/recording/seed.hpp"

namespace kavelmir {

// Raised whenever the lines mean something else than they did.
inline constexpr int kRecordingFormat = 1;
inline constexpr std::string_view kNameEntryLine = "[name]";

struct RecordingHeader {
    std::string program;  // "kavelmir"
    std::string version;  // "1.0"
    Seed seed;
    std::string date;  // "12-24-2026", as the table writes it
};

// One step of a recording: a key, or the start of a name for the table.
struct RecordedStep {
    Key key;  // no key for the start of a name
    int line = 0;

    [[nodiscard]] bool startsName() const { return key.isNone(); }
};

struct Recording {
    RecordingHeader header;
    std::vector<RecordedStep> steps;
};

// The header's lines, each ended by a newline.
[[nodiscard]] std::string recordingHeaderText(const RecordingHeader& header);
// The line of one key, with its newline.
[[nodiscard]] std::string recordingKeyLine(Key key);

// "12-24-2026": two digits of a month 01 to 12, of a day 01 to 31, four of a
// year.
[[nodiscard]] bool isRecordingDate(std::string_view date);

// The recording in `text`, or one line saying what is wrong and on which line
// of `fileName` ("moves.txt:7: unknown key name 'Fx'"). `program` is the
// name of the program that is to play it; a recording of the other one is
// refused. The last line may lack its newline.
struct ParsedRecording {
    std::optional<Recording> recording;
    std::string error;
};
[[nodiscard]] ParsedRecording parseRecording(std::string_view text, std::string_view program,
                                             std::string_view fileName);

// The most a recording file may hold. A whole game takes a few kilobytes, so
// this is room for thousands of games in one run; anything longer (a device
// such as /dev/zero that never ends, a wrong file) is refused before it can
// fill the memory.
inline constexpr std::size_t kLongestRecording = std::size_t{16} << 20;

// The same from the file at `path`; a file that cannot be read, or is longer
// than kLongestRecording, is said so in the same way.
[[nodiscard]] ParsedRecording readRecordingFile(const std::string& path, std::string_view program);

}  // namespace kavelmir

#pragma once
// Makes a recording's file and writes its header into it. The file then
// belongs to the RecordingOutput returned, which the run's tape holds: the
// tape writes the keys and marks as the game goes, and the output closes the
// file when the run is over.

#include <optional>
#include <string>

#include "console/key_tape.hpp"
#include "engine/recording/recording.hpp"

namespace kavelmir {

struct MadeRecording {
    RecordingOutput output;
    std::optional<std::string> error;  // why the file could not be made or written
};

// Makes the file at `path` and writes the header. An existing file is never
// overwritten; the file gets the player's usual permissions (those the umask
// leaves of read and write for all).
[[nodiscard]] MadeRecording createRecordingFile(const std::string& path, const RecordingHeader& header);

// A recording kept in memory, its header written.
[[nodiscard]] RecordingOutput recordingInMemory(const RecordingHeader& header);

}  // namespace kavelmir

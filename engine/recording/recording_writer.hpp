#pragma once
// Writes a recording as the game goes: the header when the file is made,
// then each key as the game takes it, one write per key, so that a crash or
// Ctrl+C leaves every key taken so far in the file.

#include <optional>
#include <string>

#include "console/key.hpp"
#include "engine/recording/recording.hpp"

namespace kavelmir {

class RecordingWriter {
public:
    RecordingWriter() = default;  // records nothing
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;
    RecordingWriter(RecordingWriter&& other) noexcept;
    RecordingWriter& operator=(RecordingWriter&& other) noexcept;
    ~RecordingWriter();

    [[nodiscard]] bool isRecording() const { return fd_ >= 0; }

    // Makes the file at `path` and writes the header. An existing file is
    // never overwritten; the file gets the player's usual permissions (those
    // the umask leaves of read and write for all). The error says why the
    // file could not be made or written.
    struct Opened;
    [[nodiscard]] static Opened create(const std::string& path, const RecordingHeader& header);

    // Each returns false, and records nothing more, once a write fails.
    bool writeKey(Key key);
    bool writeNameEntry();

private:
    explicit RecordingWriter(int fd) : fd_(fd) {}
    bool writeLine(const std::string& line);

    int fd_ = -1;
};

struct RecordingWriter::Opened {
    RecordingWriter writer;
    std::optional<std::string> error;
};

}  // namespace kavelmir

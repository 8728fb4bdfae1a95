#pragma once
// Makes a recording's file and writes its header; the keys and marks are
// written by the console's tape (console/key_tape.hpp) as the game goes, to
// the file this writer keeps open.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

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

    // The file, for the console's tape; -1 when recording nothing.
    [[nodiscard]] int fd() const { return fd_; }

    // Takes the file away again when it holds nothing but its header: a
    // run that ended before the game took a key (no terminal, say) leaves
    // no file behind that would refuse the next --record of that name.
    void removeIfEmpty();

private:
    RecordingWriter(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int writeLine(const std::string& line);  // 0, or the error that stopped it

    int fd_ = -1;
    std::string path_;
    std::size_t headerBytes_ = 0;
};

struct RecordingWriter::Opened {
    RecordingWriter writer;
    std::optional<std::string> error;
};

}  // namespace kavelmir

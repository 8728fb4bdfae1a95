#include "engine/recording/recording_writer.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "console/write_all.hpp"
#include "engine/files/players_path.hpp"

namespace kavelmir {

RecordingWriter::RecordingWriter(RecordingWriter&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), headerBytes_(other.headerBytes_) {}

RecordingWriter& RecordingWriter::operator=(RecordingWriter&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            (void)::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        headerBytes_ = other.headerBytes_;
    }
    return *this;
}

RecordingWriter::~RecordingWriter() {
    if (fd_ >= 0) {
        (void)::close(fd_);
    }
}

RecordingWriter::Opened RecordingWriter::create(const std::string& path, const RecordingHeader& header) {
    // Made new, by the rules for the player's paths (the player's umask narrows it).
    OpenedPath made = openPlayersPath(path, Access::readWrite, Opening::onlyNew);
    if (made.problem) {
        return Opened{RecordingWriter{}, "cannot make the recording '" + path + "': " + describe(*made.problem)};
    }
    const int fd = made.file.release();
    RecordingWriter writer(fd, path);
    const std::string headerText = recordingHeaderText(header);
    writer.headerBytes_ = headerText.size();
    if (const int error = writer.writeLine(headerText); error != 0) {
        (void)::unlink(path.c_str());  // made just now, so nobody else's
        return Opened{RecordingWriter{}, "cannot write the recording '" + path + "': " + std::strerror(error)};
    }
    return Opened{std::move(writer), std::nullopt};
}

void RecordingWriter::removeIfEmpty() {
    struct stat file {};
    if (fd_ < 0 || ::fstat(fd_, &file) != 0 || static_cast<std::size_t>(file.st_size) != headerBytes_) {
        return;
    }
    (void)::unlink(path_.c_str());
    (void)::close(fd_);
    fd_ = -1;
}

int RecordingWriter::writeLine(const std::string& line) {
    if (fd_ < 0) {
        return EBADF;
    }
    // The file stays open on a failure: the console's tape may hold it.
    return writeAll(fd_, line);
}

}  // namespace kavelmir

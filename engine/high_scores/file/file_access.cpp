/*
 * Opens the score file, writes to it, and turns failures into ScoreFileError. The first
 * openScoreFile goes through the path and leaves the directory in the caller's place; later calls
 * with that place go by the directory, and the path then serves only for messages.
 */
#include "engine/high_scores/file/file_access.hpp"

#include <unistd.h>

#include <cstring>
#include <utility>

#include "console/utf8.hpp"
#include "engine/high_scores/file/score_file.hpp"

namespace kavelmir {

namespace {

// The file's open, or the stop that says why not.
OpenedPath openedOrFailed(const std::string& path, OpenedPath opened) {
    // An open that found nothing carries no problem and passes through, so a caller using
    // existingOrNothing must check the descriptor itself.
    if (opened.problem) {
        if (opened.problem->error != 0) {
            failWith(path, opened.problem->error);
        }
        failBecause(path, opened.problem->reason);
    }
    return opened;
}

}  // namespace

std::string shownPath(std::string_view path) { return cutInTheMiddle(path, kLongestShownText); }

void failWith(const std::string& path, int error) {
    const bool placeMatters = error == EACCES || error == EPERM || error == EROFS || error == ENOSPC ||
                              error == EDQUOT || error == ENAMETOOLONG;
    throw ScoreFileError{shownPath(path) + ": " + std::strerror(error), placeMatters};
}

void failBecause(const std::string& path, std::string_view reason) {
    throw ScoreFileError{shownPath(path) + ": " + std::string(reason), true};
}

void writeAllAt(int fd, const std::uint8_t* bytes, std::size_t size, off_t offset, const std::string& path) {
    std::size_t put = 0;
    while (put < size) {
        // pwrite may take fewer bytes than asked: if 500 of 920 go through at offset 0, the next
        // turn writes the other 420 at 500.
        const ssize_t n =
            retryInterrupted([&] { return ::pwrite(fd, bytes + put, size - put, offset + static_cast<off_t>(put)); });
        if (n < 0) {
            failWith(path, errno);
        }
        // Without this stop, a write that takes nothing could repeat without end.
        if (n == 0) {
            failBecause(path, "short write");
        }
        put += static_cast<std::size_t>(n);
    }
}

OpenedPath openScoreFile(const std::string& path, FilePlace& place, Access access, Opening opening) {
    if (place.directory.isOpen()) {
        return openedOrFailed(path, openAgain(place, access, opening));
    }
    OpenedPath opened = openedOrFailed(path, openPlayersPath(path, access, opening));
    // The directory may have been reached though the file is missing. The duplicate outlives the
    // descriptor in the result.
    if (opened.place.directory.isOpen()) {
        place = FilePlace{opened.place.directory.duplicate(), opened.place.name};
    }
    return opened;
}

OpenedPath openScorePath(const std::string& path, Access access, Opening opening) {
    return openedOrFailed(path, openPlayersPath(path, access, opening));
}

}  // namespace kavelmir

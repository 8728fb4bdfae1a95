#include "engine/high_scores/file/kept_copy.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>

#include "engine/high_scores/file/score_file.hpp"

namespace kavelmir {

namespace {

constexpr int kMostKeptCopies = 1000;  // PATH.bad, then PATH.bad.1 to PATH.bad.999

std::string copySuffix(int number) { return number == 0 ? ".bad" : ".bad." + std::to_string(number); }

// The copy's bytes, from the first to the end of the file as it is now.
void copyBytes(int from, int to, const std::string& path, const std::string& copyPath) {
    std::array<std::uint8_t, 65536> buffer{};
    off_t at = 0;
    for (;;) {
        const ssize_t n = retryInterrupted([&] { return ::pread(from, buffer.data(), buffer.size(), at); });
        if (n < 0) {
            failWith(path, errno);
        }
        if (n == 0) {
            return;
        }
        writeAllAt(to, buffer.data(), static_cast<std::size_t>(n), at, copyPath);
        at += n;
        if (at > kLargestKeptFile) {  // it grew while it was copied
            failBecause(path, "grew too large to be kept aside while it was copied");
        }
    }
}

}  // namespace

std::string keepAside(const OpenedPath& file, const std::string& path) {
    for (int number = 0; number < kMostKeptCopies; ++number) {
        const std::string name = file.place.name + copySuffix(number);
        std::string copyPath = path + copySuffix(number);
        // O_EXCL never follows a link nor opens a name that exists.
        Descriptor copy(retryInterrupted([&] {
            return ::openat(file.place.directory.get(), name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        }));
        if (!copy.isOpen()) {
            if (errno == EEXIST) {
                continue;
            }
            failWith(copyPath, errno);
        }
        try {
            // A setgid directory hands its group to new files, and the
            // umask may take away more than 0600 keeps; the copy holds
            // whatever somebody had in the file, so it is the player's alone.
            // A file system without groups (fchown fails there) keeps it
            // private through the mode all the same.
            if (::fchown(copy.get(), static_cast<uid_t>(-1), ::getegid()) != 0) {
                // the mode alone keeps it private
            }
            if (::fchmod(copy.get(), 0600) != 0) {
                failWith(copyPath, errno);
            }
            copyBytes(file.file.get(), copy.get(), path, copyPath);
            if (::fsync(copy.get()) != 0 || !copy.close()) {
                failWith(copyPath, errno);
            }
        } catch (const ScoreFileError&) {
            ::unlinkat(file.place.directory.get(), name.c_str(), 0);
            throw;
        }
        return copyPath;
    }
    failWith(path + copySuffix(kMostKeptCopies - 1), EEXIST);
}

}  // namespace kavelmir

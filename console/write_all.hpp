#pragma once
// Writing a few bytes to a file in full: a signal may interrupt a write or
// split it, and the rest follows. For the recording's lines, each of which
// must reach the file as the game goes.

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace kavelmir {

// 0 once every byte of `bytes` is written to `fd`, or the error that stopped
// it (EIO for a write that took nothing).
[[nodiscard]] inline int writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return wrote < 0 ? errno : EIO;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

}  // namespace kavelmir

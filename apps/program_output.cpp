/*
 * Sends finished texts to the standard streams and turns a failed answer into exit status 1.
 */
#include "apps/program_output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kavelmir {

void writeError(const ProgramInfo& program, std::string_view message, bool withUsageHint) {
    const std::string line = errorLine(program, message, withUsageHint);
    (void)std::fwrite(line.data(), 1, line.size(), stderr);
}

int writeAnswer(const ProgramInfo& program, const std::string& text) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // Output may wait in the stream's buffer, so a full disk can show only at the flush; errno was
    // cleared to keep an older error out.
    if (!written || std::fflush(stdout) != 0) {
        const int error = errno;
        writeError(program, std::string("write error") + (error != 0 ? std::string(": ") + std::strerror(error) : ""));
        return 1;
    }
    return 0;
}

}  // namespace kavelmir

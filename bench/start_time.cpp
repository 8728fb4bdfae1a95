// Time from the exec of kavelmir to the first byte it writes on its
// pseudo-terminal, and to its first frame complete (the introduction with its
// SPACE prompt), over several starts. The child notes the clock just before
// exec and passes it through a pipe that the exec closes.
//
// Usage: start_time [starts]   (default 20)

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pty_game.hpp"

namespace kavelmir {

namespace {

long long monotonicNanos() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

struct Start {
    double firstByteMs = -1;
    double firstFrameMs = -1;
};

Start timeOneStart() {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return {};
    }
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        return {};
    }
    if (child == 0) {
        ::close(report[0]);
        const long long execAt = monotonicNanos();
        [[maybe_unused]] const ssize_t sent = write(report[1], &execAt, sizeof execAt);
        execl(kProgram, kProgram, static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(report[1]);
    long long execAt = 0;
    const bool known = readFully(report[0], &execAt, sizeof execAt);
    ::close(report[0]);

    Start start;
    VtScreen screen(25, 80);
    const long long deadline = monotonicNanos() + 5'000'000'000LL;
    char buffer[4096];
    while (known && monotonicNanos() < deadline) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0) {
            continue;
        }
        const ssize_t got = read(master, buffer, sizeof buffer);
        const long long at = monotonicNanos();
        if (got <= 0) {
            break;
        }
        if (start.firstByteMs < 0) {
            start.firstByteMs = static_cast<double>(at - execAt) / 1e6;
        }
        screen.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
        if (screen.text(25).find("Press SPACE to continue") != std::string::npos) {
            start.firstFrameMs = static_cast<double>(at - execAt) / 1e6;
            break;
        }
    }
    kill(child, SIGTERM);
    // Reads what the program writes on its way out, so it is never stuck writing.
    for (int i = 0; i < 50 && waitpid(child, nullptr, WNOHANG) == 0; ++i) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 10) > 0 && read(master, buffer, sizeof buffer) <= 0) {
            break;
        }
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ::close(master);
    return start;
}

void report(const char* what, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::printf("%-36s median %6.2f ms, fastest %6.2f ms, slowest %6.2f ms\n", what, values[values.size() / 2],
                values.front(), values.back());
}

}  // namespace

}  // namespace kavelmir

int main(int argc, char** argv) {
    using namespace kavelmir;
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const ScratchDirectory directory;
    if (!directory.ready()) {
        std::fprintf(stderr, "start_time: cannot make a directory to run in\n");
        return 1;
    }
    (void)timeOneStart();  // the binary and its libraries into the page cache
    std::vector<double> firstBytes;
    std::vector<double> firstFrames;
    for (int i = 0; i < starts; ++i) {
        const Start start = timeOneStart();
        if (start.firstByteMs < 0 || start.firstFrameMs < 0) {
            std::fprintf(stderr, "start_time: start %d showed no first frame\n", i + 1);
            return 1;
        }
        firstBytes.push_back(start.firstByteMs);
        firstFrames.push_back(start.firstFrameMs);
    }
    std::printf("kavelmir, %d starts on a pseudo-terminal, from exec:\n", starts);
    report("  to the first byte", firstBytes);
    report("  to the whole first frame", firstFrames);
    return 0;
}

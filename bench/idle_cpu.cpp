// CPU used by the console demo while it waits for a key: the demo runs on a
// pseudo-terminal, and once its screen is up its CPU time is read from /proc
// before and after a few seconds of waiting.
//
// Usage: idle_cpu [seconds]

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Nanoseconds the process has run on a CPU (the first field of schedstat).
long long cpuNanos(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/schedstat");
    long long nanos = -1;
    file >> nanos;
    return nanos;
}

long long voluntarySwitches(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
            return std::atoll(line.c_str() + 24);
        }
    }
    return -1;
}

// Reads and drops the demo's output for `seconds`, so it never blocks on writing.
void drain(int master, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 20) > 0 && read(master, buffer, sizeof buffer) <= 0) {
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const pid_t demo = forkpty(&master, nullptr, nullptr, &size);
    if (demo < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (demo == 0) {
        execl(KAVELMIR_CONSOLE_DEMO, KAVELMIR_CONSOLE_DEMO, static_cast<char*>(nullptr));
        _exit(127);
    }
    drain(master, 0.5);  // the first screen is painted
    const long long cpuBefore = cpuNanos(demo);
    const long long switchesBefore = voluntarySwitches(demo);
    const auto start = std::chrono::steady_clock::now();
    drain(master, seconds);
    const long long cpuAfter = cpuNanos(demo);
    const long long switchesAfter = voluntarySwitches(demo);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    [[maybe_unused]] const ssize_t sent = write(master, "q", 1);
    drain(master, 0.3);
    int status = 0;
    waitpid(demo, &status, 0);
    close(master);

    if (cpuBefore < 0 || cpuAfter < 0) {
        std::printf("could not read /proc/%d/schedstat\n", static_cast<int>(demo));
        return 1;
    }
    const double cpuSeconds = static_cast<double>(cpuAfter - cpuBefore) / 1e9;
    std::printf("demo waiting for a key for %.2f s: %.3f ms of CPU, %.4f %% of one core, %.0f wake-ups a second\n",
                elapsed, cpuSeconds * 1e3, 100.0 * cpuSeconds / elapsed,
                static_cast<double>(switchesAfter - switchesBefore) / elapsed);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

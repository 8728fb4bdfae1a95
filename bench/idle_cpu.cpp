// CPU used by kavelmir while it waits for a key, on a pseudo-terminal: at
// the introduction's SPACE prompt and at the first day's trade question. Once
// the screen is up, the program's CPU time and its context switches (each
// wake-up is one) are read from /proc before and after a few seconds of
// waiting.
//
// Usage: idle_cpu [seconds]   (each wait; default 5)

#include <cstdio>
#include <cstdlib>

#include "pty_game.hpp"

namespace kavelmir {

namespace {

struct Idle {
    double seconds = 0;
    double cpuSeconds = 0;
    double wakeUpsPerSecond = 0;
};

Idle measureIdle(PtySession& session, double seconds) {
    keepReading(session, 0.3);  // the screen is complete and the program settled
    const long long cpuBefore = cpuNanos(session.program);
    const long long switchesBefore = contextSwitches(session.program);
    const auto start = std::chrono::steady_clock::now();
    keepReading(session, seconds);
    Idle idle;
    const long long cpuAfter = cpuNanos(session.program);
    idle.seconds = secondsSince(start);
    idle.cpuSeconds = static_cast<double>(cpuAfter - cpuBefore) / 1e9;
    idle.wakeUpsPerSecond = static_cast<double>(contextSwitches(session.program) - switchesBefore) / idle.seconds;
    return idle;
}

void report(const char* where, const Idle& idle) {
    std::printf("kavelmir waiting at %-28s %.2f s: %.3f ms of CPU, %.4f %% of one core, %.2f wake-ups a second\n",
                where, idle.seconds, idle.cpuSeconds * 1e3, 100.0 * idle.cpuSeconds / idle.seconds,
                idle.wakeUpsPerSecond);
}

}  // namespace

}  // namespace kavelmir

int main(int argc, char** argv) {
    using namespace kavelmir;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const ScratchDirectory directory;
    PtySession session;
    if (!directory.ready() || !startInPty(session, kProgram, 25, 80)) {
        std::perror("idle_cpu: cannot start kavelmir");
        return 1;
    }
    if (!bottomRowShows(session, "Press SPACE to continue")) {
        std::fprintf(stderr, "idle_cpu: the introduction never showed\n");
        return 1;
    }
    const Idle atIntro = measureIdle(session, seconds);
    if (!reachTradeQuestion(session)) {
        std::fprintf(stderr, "idle_cpu: the trade question never showed\n");
        return 1;
    }
    const Idle atQuestion = measureIdle(session, seconds);
    endProgram(session);
    report("the introduction's SPACE", atIntro);
    report("the trade question", atQuestion);
    return 0;
}

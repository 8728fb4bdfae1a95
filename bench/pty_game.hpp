#pragma once
// The real kavelmir on a pseudo-terminal for the timing benchmarks: started
// in a scratch directory (it keeps its high scores in the current one), read
// through the model terminal of the tests, and led to the screens to time.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "support/pty_session.hpp"
#include "support/scratch_directory.hpp"

#ifndef KAVELMIR_PROGRAM
#error "KAVELMIR_PROGRAM names the kavelmir binary"
#endif

namespace kavelmir {

inline constexpr const char* kProgram = KAVELMIR_PROGRAM;

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Nanoseconds the process has run on a CPU (the first field of schedstat).
inline long long cpuNanos(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/schedstat");
    long long nanos = -1;
    file >> nanos;
    return nanos;
}

// How often the process has been switched off a CPU, of its own accord (it
// went to sleep) or not: every wake-up shows up here.
inline long long contextSwitches(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    long long switches = 0;
    bool found = false;
    while (std::getline(file, line)) {
        for (const char* field : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
            const std::string_view name = field;
            if (line.rfind(name, 0) == 0) {
                switches += std::atoll(line.c_str() + name.size());
                found = true;
            }
        }
    }
    return found ? switches : -1;
}

inline bool bottomRowShows(PtySession& session, std::string_view text, int timeoutMs = 5000) {
    return screenShows(session, 25, text, timeoutMs);
}

// Keeps reading the program's output for `seconds`, so that it never blocks
// on writing.
inline void keepReading(PtySession& session, double seconds) {
    (void)pumpUntil(
        session, [] { return false; }, static_cast<int>(seconds * 1000));
}

inline std::string screenText(const VtScreen& screen) {
    std::string text;
    for (int row = 1; row <= screen.rows(); ++row) {
        text += screen.text(row);
        text += '\n';
    }
    return text;
}

// From the introduction to the first day's trade question: SPACE, and SPACE
// again for any market message on the way.
inline bool reachTradeQuestion(PtySession& session) {
    if (!bottomRowShows(session, "Press SPACE to continue")) {
        return false;
    }
    for (int pause = 0; pause < 10; ++pause) {
        // A market message has the same bottom row as the introduction.
        const std::string before = screenText(session.screen);
        sendBytes(session, " ");
        if (!pumpUntil(session, [&] { return screenText(session.screen) != before; })) {
            return false;
        }
        // The next screen is drawn in one write, but it may take two reads.
        keepReading(session, 0.05);
        if (session.screen.text(25).find("J>et?") != std::string::npos) {
            return true;
        }
        if (!bottomRowShows(session, "Press SPACE to continue", 1000)) {
            return false;
        }
    }
    return false;
}

// Ends the program the way a window manager would, and waits for it.
inline void endProgram(PtySession& session) {
    if (!session.ended && session.program > 0) {
        kill(session.program, SIGTERM);
        (void)waitForEnd(session);
    }
}

}  // namespace kavelmir

#pragma once
// Runs a program on a pseudo-terminal, the way a shell with job control
// would: a session leader on the terminal starts the program in its own
// process group in the foreground, and stays around so that Ctrl+Z can stop
// it and the terminal's modes can be read after it ended. The leader reports
// the program's pid and then its wait status through a pipe.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "support/vt_screen.hpp"

namespace kavelmir {

struct PtySession {
    const char* term = "xterm-256color";  // TERM for the program; null: not set
    int master = -1;
    pid_t leader = -1;
    pid_t program = -1;
    int reports = -1;    // read end of the leader's pipe
    std::string output;  // every byte the program wrote
    VtScreen screen{25, 80};
    bool ended = false;
    int status = 0;  // the program's wait status once ended

    PtySession() = default;
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;
    ~PtySession() {
        if (leader > 0) {
            kill(leader, SIGKILL);
            if (!ended && program > 0) {
                kill(program, SIGKILL);
            }
            waitpid(leader, nullptr, 0);
        }
        if (master >= 0) {
            ::close(master);
        }
        if (reports >= 0) {
            ::close(reports);
        }
    }
};

inline bool readFully(int fd, void* into, std::size_t size) {
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        if (got <= 0) {
            return false;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// Starts `path` on a new terminal of rows x columns; with `ignoreHangUp` the
// program starts with SIGHUP ignored, as under nohup.
inline bool startInPty(PtySession& session, const char* path, int rows, int columns, bool ignoreHangUp = false) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return false;
    }
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    session.screen = VtScreen(rows, columns);
    const pid_t leader = forkpty(&session.master, nullptr, nullptr, &size);
    if (leader < 0) {
        return false;
    }
    if (leader == 0) {
        ::close(pipeEnds[0]);
        const pid_t program = fork();
        if (program == 0) {
            ::close(pipeEnds[1]);
            setpgid(0, 0);
            sigset_t quiet;
            sigemptyset(&quiet);
            sigaddset(&quiet, SIGTTOU);
            sigprocmask(SIG_BLOCK, &quiet, nullptr);
            tcsetpgrp(STDIN_FILENO, getpid());
            sigprocmask(SIG_UNBLOCK, &quiet, nullptr);
            if (ignoreHangUp) {
                signal(SIGHUP, SIG_IGN);
            }
            if (session.term == nullptr) {
                unsetenv("TERM");
            } else {
                setenv("TERM", session.term, 1);
            }
            execl(path, path, static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(program, program);
        [[maybe_unused]] ssize_t sent = write(pipeEnds[1], &program, sizeof program);
        int status = 0;
        while (waitpid(program, &status, 0) < 0) {
        }
        sent = write(pipeEnds[1], &status, sizeof status);
        for (;;) {
            pause();  // keeps the terminal open until the test is done with it
        }
    }
    ::close(pipeEnds[1]);
    session.leader = leader;
    session.reports = pipeEnds[0];
    return readFully(session.reports, &session.program, sizeof session.program);
}

// Reads what the program writes until `done` holds or the time runs out.
inline bool pumpUntil(PtySession& session, const std::function<bool()>& done, int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done()) {
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd fds[2] = {{session.master, POLLIN, 0}, {session.reports, POLLIN, 0}};
        poll(fds, session.ended ? 1 : 2, static_cast<int>(std::min<long long>(left.count(), 50)));
        if ((fds[0].revents & POLLIN) != 0) {
            char buffer[4096];
            const ssize_t got = read(session.master, buffer, sizeof buffer);
            if (got > 0) {
                session.output.append(buffer, static_cast<std::size_t>(got));
                session.screen.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
            }
        }
        if (!session.ended && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
            session.ended = readFully(session.reports, &session.status, sizeof session.status);
        }
    }
}

inline bool screenShows(PtySession& session, int row, std::string_view text, int timeoutMs = 5000) {
    return pumpUntil(
        session, [&] { return session.screen.text(row).find(text) != std::string::npos; }, timeoutMs);
}

inline bool waitForEnd(PtySession& session, int timeoutMs = 5000) {
    // Keeps reading meanwhile, so that the program is never stuck on a full terminal.
    return pumpUntil(
        session, [&] { return session.ended; }, timeoutMs);
}

// The window as a player drags it to `rows` x `columns`: the program gets its
// SIGWINCH, and the model terminal takes the new size.
inline void resizeWindow(PtySession& session, int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(session.master, TIOCSWINSZ, &size);
    session.screen.resize(rows, columns);
}

inline void sendBytes(const PtySession& session, std::string_view bytes) {
    [[maybe_unused]] const ssize_t sent = write(session.master, bytes.data(), bytes.size());
}

inline termios terminalModes(const PtySession& session) {
    termios modes{};
    tcgetattr(session.master, &modes);
    return modes;
}

inline bool inNormalMode(const termios& modes) {
    return (modes.c_lflag & ICANON) != 0 && (modes.c_lflag & ECHO) != 0 && (modes.c_oflag & OPOST) != 0;
}

// The process state letter from /proc: 'T' while stopped.
inline char processState(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        return '?';
    }
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    const char* end = read ? std::strrchr(line, ')') : nullptr;
    return end != nullptr && end[1] == ' ' ? end[2] : '?';
}

}  // namespace kavelmir

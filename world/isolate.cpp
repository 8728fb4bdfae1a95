/*
 * Runs a piece of work in a forked child process, so that a crash, a runaway loop or too much
 * memory ends the child and not the caller. The child sets its own limits, runs the work and sends
 * one string through a pipe, its first character telling success from failure. The parent gathers
 * that string until the pipe closes or the deadline passes, kills a child that is late, reaps it
 * and turns the outcome into an answer or a reason.
 */
#include "world/isolate.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define KAVELMIR_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAVELMIR_UNDER_ASAN 1
#endif
#endif

namespace kavelmir::world {

#ifdef KAVELMIR_UNDER_ASAN
// AddressSanitizer reserves far more address space than it uses, which a limit on address space
// would refuse.
const bool kMemoryLimitApplies = false;
#else
const bool kMemoryLimitApplies = true;
#endif

namespace {

// Writes all of `text` to `fd`; false when the pipe would not take it.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

[[noreturn]] void runChild(const std::function<std::string()>& work, const IsolationLimits& limits, int out) {
#ifndef KAVELMIR_UNDER_ASAN
    const rlimit memory{limits.memoryBytes, limits.memoryBytes};
    setrlimit(RLIMIT_AS, &memory);
#endif
    // Rounded up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2. Reaching the soft limit
    // raises SIGXCPU, which the parent tells apart from a crash; the hard limit lies one second
    // later.
    const auto seconds = static_cast<rlim_t>((limits.deadline.count() + 999) / 1000);
    const rlimit cpu{seconds, seconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    std::string answer;
    try {
        answer = "+" + work();
    } catch (const std::bad_alloc&) {
        answer = "-the replay ran out of memory";
    } catch (const std::exception& fault) {
        answer = std::string("-the replay failed: ") + fault.what();
    }
    // Unlike exit(), this skips the exit handlers and the buffered output the child copied from
    // its parent, which could otherwise run or be written twice.
    _exit(writeAll(out, answer) ? 0 : 3);
}

}  // namespace

IsolatedResult runIsolated(const std::function<std::string()>& work, const IsolationLimits& limits) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return {std::nullopt, std::string("no pipe for the replay: ") + std::strerror(errno)};
    }
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return {std::nullopt, std::string("no process for the replay: ") + std::strerror(errno)};
    }
    if (child == 0) {
        close(pipeEnds[0]);
        runChild(work, limits, pipeEnds[1]);
    }
    // The parent's copy of the write end has to go, or read() would not see the end of the pipe
    // when the child exits.
    close(pipeEnds[1]);
    std::string answer;
    bool late = false;
    const auto until = std::chrono::steady_clock::now() + limits.deadline;
    for (;;) {
        // Worked out anew each round, so a child sending a little at a time gains no time.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            late = true;
            break;
        }
        pollfd wanted{pipeEnds[0], POLLIN, 0};
        const int ready = poll(&wanted, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            late = ready == 0;
            break;
        }
        char chunk[4096];
        const ssize_t got = read(pipeEnds[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        answer.append(chunk, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    if (late) {
        kill(child, SIGKILL);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Asked before the signal, since the SIGKILL sent above would otherwise be reported as a
    // crash.
    if (late) {
        return {std::nullopt, "the replay took longer than " + std::to_string(limits.deadline.count()) + " ms"};
    }
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGXCPU) {
            return {std::nullopt, "the replay took more processor time than it may"};
        }
        return {std::nullopt, "the replay crashed (signal " + std::to_string(signal) + ")"};
    }
    // Even work that gives an empty string sends "+", so an empty answer means nothing arrived.
    // Part of an answer is dropped when the child exits with 3.
    if (answer.empty() || WEXITSTATUS(status) != 0) {
        return {std::nullopt,
                "the replay ended without an answer (status " + std::to_string(WEXITSTATUS(status)) + ")"};
    }
    if (answer.front() == '-') {
        return {std::nullopt, answer.substr(1)};
    }
    return {answer.substr(1), {}};
}

}  // namespace kavelmir::world

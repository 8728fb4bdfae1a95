// The terminal device against input nobody types: a paste of megabytes, and
// a soak of random keys, escape sequences, mouse reports and pastes with the
// window resized at random (to sizes too small for the game too), run on the
// real kavelmir. Built with the sanitizers, any fault ends the program with
// their report instead of the Ctrl+C that the soak ends it with.
//
// KAVELMIR_SOAK_SECONDS sets the soak's length (default 4); the seed of its
// random choices is printed, and KAVELMIR_SOAK_SEED plays one again.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/pty_session.hpp"
#include "support/scratch_directory.hpp"

namespace kavelmir {

namespace {

constexpr const char* kDemo = KAVELMIR_CONSOLE_DEMO;
constexpr const char* kGame = KAVELMIR_GAME;

// The peak resident memory of a process, in kB (VmHWM in /proc), or -1.
long peakMemoryKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// Writes all of `bytes` to the terminal while reading what the program
// shows meanwhile, so that neither side waits for the other.
bool sendWhileReading(PtySession& session, std::string_view bytes, int timeoutMs) {
    const int flags = fcntl(session.master, F_GETFL);
    fcntl(session.master, F_SETFL, flags | O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!bytes.empty() && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{session.master, POLLIN | POLLOUT, 0};
        poll(&fd, 1, 50);
        if ((fd.revents & POLLIN) != 0) {
            char buffer[4096];
            const ssize_t got = read(session.master, buffer, sizeof buffer);
            if (got > 0) {
                session.output.append(buffer, static_cast<std::size_t>(got));
                session.screen.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
            }
        }
        if ((fd.revents & POLLOUT) != 0) {
            const ssize_t sent = write(session.master, bytes.data(), std::min<std::size_t>(bytes.size(), 1024));
            if (sent > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(sent));
            }
        }
    }
    fcntl(session.master, F_SETFL, flags);
    return bytes.empty();
}

// The output is only kept as the screen; a long run would otherwise keep
// every byte.
void forgetOutput(PtySession& session) { session.output.clear(); }

// Until the screen has stood still for `quietMs`.
bool waitForQuiet(PtySession& session, int quietMs, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t seen = session.output.size();
    auto still = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        pumpUntil(
            session, [] { return false; }, 20);
        if (session.output.size() != seen) {
            seen = session.output.size();
            still = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - still > std::chrono::milliseconds(quietMs)) {
            return true;
        }
    }
    return false;
}

TEST(HostileInput, APasteOfMegabytesKeepsMemoryFlatAndEndsSoon) {
    PtySession session;
    ASSERT_TRUE(startInPty(session, kDemo, 25, 80));
    ASSERT_TRUE(pumpUntil(session, [&] { return session.output.find("\x1b[?25h") != std::string::npos; }));
    const long before = peakMemoryKb(session.program);
    ASSERT_GT(before, 0);

    std::string paste(5 * 1024 * 1024, 'x');
    for (std::size_t i = 0; i < paste.size(); i += 61) {
        paste[i] = '\r';
    }
    ASSERT_TRUE(sendWhileReading(session, paste, 60'000));
    // Once the paste is in, at most the bounded queue is left to play.
    ASSERT_TRUE(waitForQuiet(session, 300, 5000)) << "still playing the paste";
    const long after = peakMemoryKb(session.program);
    EXPECT_LT(after - before, 32 * 1024) << "peak memory grew from " << before << " kB to " << after << " kB";

    sendBytes(session, "q");
    ASSERT_TRUE(waitForEnd(session));
    EXPECT_TRUE(WIFEXITED(session.status) && WEXITSTATUS(session.status) == 0) << session.status;
}

// What the soak types: mostly the keys the game asks for, with everything
// else a terminal or a careless user can send mixed in.
std::string randomInput(std::mt19937& random) {
    static const std::vector<std::string> pieces = {
        " ",
        " ",
        " ",
        "\r",
        "\r",
        "b",
        "B",
        "s",
        "S",
        "j",
        "J",
        "y",
        "Y",
        "1",
        "2",
        "3",
        "4",
        "5",
        "6",
        "a",
        "c",
        "d",
        "w",
        "D",
        "W",
        "r",
        "f",
        "R",
        "F",
        "0",
        "9",
        "\x7f",
        "\b",
        "\x1b",
        "\x1b[A",
        "\x1b[B",
        "\x1bOP",
        "\x1b[15~",
        "\x1b[1;5C",
        "\x1b[M !!",
        "\x1b[M#B9",
        "\x1b[<0;10;5M",
        "\x1b[32;10;5M",
        "\x1b[200~",
        "\xC3\xA9",
        "\xFF",
        "\x1b[",
        "\x1bx",
        "\t",
        "~",
        "@",
        "Z",
        "z",
    };
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> kind(0, 99);
    if (kind(random) < 3) {
        // A paste: a few hundred to a few thousand keys at once.
        std::string paste;
        std::uniform_int_distribution<int> length(200, 4000);
        for (int i = length(random); i > 0; --i) {
            paste += pieces[pick(random)];
        }
        return paste;
    }
    return pieces[pick(random)];
}

int soakSeconds() {
    const char* seconds = std::getenv("KAVELMIR_SOAK_SECONDS");
    return seconds != nullptr ? std::max(1, std::atoi(seconds)) : 4;
}

std::uint32_t soakSeed() {
    const char* seed = std::getenv("KAVELMIR_SOAK_SEED");
    return seed != nullptr ? static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10))
                           : static_cast<std::uint32_t>(std::random_device{}());
}

TEST(HostileInput, SoakOfRandomKeysAndResizesStaysClean) {
    const ScratchDirectory directory;
    ASSERT_TRUE(directory.ready());
    const std::uint32_t seed = soakSeed();
    std::mt19937 random(seed);
    RecordProperty("seed", std::to_string(seed));
    std::printf("soak seed %u (KAVELMIR_SOAK_SEED=%u plays it again)\n", seed, seed);

    PtySession session;
    ASSERT_TRUE(startInPty(session, kGame, 25, 80));
    ASSERT_TRUE(screenShows(session, 25, "Press SPACE to continue")) << session.screen.text(25);

    std::uniform_int_distribution<int> action(0, 99);
    std::uniform_int_distribution<int> rows(5, 40);
    std::uniform_int_distribution<int> columns(20, 130);
    std::uniform_int_distribution<int> pause(0, 15);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(soakSeconds());
    long sent = 0;
    int resizes = 0;
    while (std::chrono::steady_clock::now() < end && !session.ended) {
        if (action(random) < 12) {
            // Mostly sizes the game fits in, sometimes ones it does not.
            const bool fits = action(random) < 60;
            resizeWindow(session, fits ? 25 + rows(random) % 16 : rows(random),
                         fits ? 80 + columns(random) % 51 : columns(random));
            ++resizes;
        } else {
            const std::string input = randomInput(random);
            ASSERT_TRUE(sendWhileReading(session, input, 10'000)) << "the game stopped reading its keys";
            sent += static_cast<long>(input.size());
        }
        pumpUntil(
            session, [] { return false; }, pause(random));
        forgetOutput(session);
    }
    ASSERT_FALSE(session.ended) << "the game ended by itself, status " << session.status << "\n" << session.output;

    // Back to 80 x 25: the game, not the size message, and nothing but it.
    resizeWindow(session, 25, 80);
    session.screen = VtScreen(25, 80);
    EXPECT_TRUE(pumpUntil(session, [&] {
        return !session.screen.text(1).empty() && session.screen.text(1) != std::string(80, ' ');
    })) << "no game after the resizes";
    EXPECT_FALSE(session.screen.contains("at least 80 x 25"));

    sendBytes(session, "\x03");
    ASSERT_TRUE(waitForEnd(session, 10'000));
    EXPECT_TRUE(WIFSIGNALED(session.status) && WTERMSIG(session.status) == SIGINT)
        << "status " << session.status << " after " << sent << " bytes and " << resizes << " resizes\n"
        << session.output;
    EXPECT_EQ(session.output.find("Sanitizer"), std::string::npos) << session.output;
    EXPECT_EQ(session.output.find("runtime error"), std::string::npos) << session.output;
    EXPECT_TRUE(inNormalMode(terminalModes(session)));
    std::printf("soak: %ld bytes of keys and %d resizes\n", sent, resizes);
    RecordProperty("bytes", std::to_string(sent));
    RecordProperty("resizes", resizes);
}

}  // namespace

}  // namespace kavelmir

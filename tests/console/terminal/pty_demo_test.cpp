// The console demo on a pseudo-terminal: what it shows, the keys it gets,
// and the terminal it leaves behind after q, after the ending signals and
// across Ctrl+Z.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/pty_session.hpp"

namespace kavelmir {

namespace {

constexpr const char* kDemo = KAVELMIR_CONSOLE_DEMO;
constexpr int kKeyRow = 20;
constexpr int kHistoryRow = 21;

void startDemo(PtySession& session, int rows = 25, int columns = 80) {
    ASSERT_TRUE(startInPty(session, kDemo, rows, columns));
    ASSERT_TRUE(screenShows(session, 18, "q quits")) << session.output;
    // The cursor is shown last: once it is, the whole first frame is in.
    ASSERT_TRUE(pumpUntil(session, [&] { return session.output.find("\x1b[?25h") != std::string::npos; }));
}

void expectGivenBack(PtySession& session) {
    EXPECT_TRUE(inNormalMode(terminalModes(session)));
    EXPECT_TRUE(session.screen.cursorVisible());
    EXPECT_TRUE(session.screen.attributesAreDefault());
    EXPECT_TRUE(session.screen.unknown().empty()) << session.screen.unknown().front();
}

TEST(TerminalDemo, ShowsItsScreenInColourInRawMode) {
    PtySession session;
    startDemo(session);
    const VtScreen& vt = session.screen;
    EXPECT_EQ(vt.text(1, 1, 37), "Console demo: colours, lines and keys");
    EXPECT_EQ(vt.text(6, 21, 23), "╔══");
    EXPECT_EQ(vt.text(8, 59, 61), "═╣ ");
    EXPECT_EQ(vt.text(10, 58, 61), "══╝ ");
    EXPECT_EQ(vt.text(12, 16, 19), "☺☻♥♦");
    EXPECT_EQ(vt.at(12, 16 + 26).glyph, U'\u2190');  // byte 27 shows, it does not escape
    EXPECT_EQ(vt.at(3, 11).background, 4);           // PC blue
    EXPECT_EQ(vt.at(3, 41).background, 1);           // PC red
    EXPECT_EQ(vt.at(4, 61).foreground, 9);           // PC light red
    EXPECT_EQ(vt.at(7, 25).foreground, 15);
    EXPECT_TRUE(vt.at(15, 1).blink);
    EXPECT_FALSE(vt.at(15, 10).blink);
    EXPECT_EQ(vt.scrolls(), 0);
    EXPECT_TRUE(vt.unknown().empty()) << vt.unknown().front();

    const termios modes = terminalModes(session);
    EXPECT_EQ(modes.c_lflag & (ICANON | ECHO), 0U);
    EXPECT_NE(modes.c_lflag & ISIG, 0U);  // Ctrl+C and Ctrl+Z still work
}

TEST(TerminalDemo, DecodesKeysEndToEnd) {
    struct KeyCase {
        const char* bytes;
        const char* codes;
    };
    const std::vector<KeyCase> cases = {
        {"\x1b[A", "0 72"},
        {"\x1bOP", "0 59"},
        {"\x1b[1;5A", "0 72"},
        {"\x1b[24~", "0 134"},
        {"\x1b[6~", "0 81"},
        {"\x7f", "8"},
        {"\xC3\xA9", "0 255"},
        {"\x1b", "27"},
        {"x", "120"},
        {"\r", "13"},
        // Mouse reports left switched on by another program give no key.
        {"\x1b[M !!y", "121"},
        {"\x1b[<0;10;5My", "121"},
        {"\x1b[32;10;5My", "121"},
    };
    PtySession session;
    startDemo(session);
    int count = 0;
    for (const auto& c : cases) {
        sendBytes(session, c.bytes);
        ++count;
        const std::string expected = "Key " + std::to_string(count) + ": " + c.codes + " ";
        EXPECT_TRUE(screenShows(session, kKeyRow, expected, 3000))
            << "sent " << c.codes << ", row shows: " << session.screen.text(kKeyRow);
    }
    // Typed ahead in one go: all of them, in order.
    sendBytes(session, "ab\x1b[Bc");
    EXPECT_TRUE(screenShows(session, kHistoryRow, "[97][98][0 80][99] ", 3000)) << session.screen.text(kHistoryRow);
    // An Esc and the key after it in one read: the Esc key, then that key.
    sendBytes(session,
              "\x1b"
              "d\x1b ");
    EXPECT_TRUE(screenShows(session, kHistoryRow, "[97][98][0 80][99][27][100][27][32] ", 3000))
        << session.screen.text(kHistoryRow);

    sendBytes(session, "q");
    ASSERT_TRUE(waitForEnd(session));
    EXPECT_TRUE(WIFEXITED(session.status) && WEXITSTATUS(session.status) == 0) << session.status;
    expectGivenBack(session);
    // The last screen stays; the cursor is on the line below it (here the
    // window scrolled by one to make that line).
    EXPECT_EQ(session.screen.scrolls(), 1);
    EXPECT_EQ(session.screen.text(17, 1, 7), "Press k");
    EXPECT_EQ(session.screen.cursorRow(), 25);
    EXPECT_EQ(session.screen.cursorColumn(), 1);
}

TEST(TerminalDemo, EndingSignalsGiveTheTerminalBackAndStillEndTheProgram) {
    struct SignalCase {
        const char* name;
        int signal;
        const char* viaTerminal;  // typed instead of sent with kill, when set
    };
    // Every signal whose default action ends the program, however it comes
    // (kill, timeout -s, a CPU or file-size limit, a timer, a broken pipe).
    // No core files for the ones that would leave one.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::vector<SignalCase> cases = {
        {"TERM", SIGTERM, nullptr},   {"HUP", SIGHUP, nullptr},
        {"Ctrl+C", SIGINT, "\x03"},   {"QUIT", SIGQUIT, nullptr},
        {"Ctrl+\\", SIGQUIT, "\x1c"}, {"PIPE", SIGPIPE, nullptr},
        {"USR1", SIGUSR1, nullptr},   {"USR2", SIGUSR2, nullptr},
        {"ALRM", SIGALRM, nullptr},   {"XCPU", SIGXCPU, nullptr},
        {"XFSZ", SIGXFSZ, nullptr},   {"VTALRM", SIGVTALRM, nullptr},
        {"PROF", SIGPROF, nullptr},   {"IO", SIGIO, nullptr},
        {"PWR", SIGPWR, nullptr},     {"STKFLT", SIGSTKFLT, nullptr},
        {"SYS", SIGSYS, nullptr},     {"TRAP", SIGTRAP, nullptr},
        {"RTMIN", SIGRTMIN, nullptr}, {"RTMIN+5", SIGRTMIN + 5, nullptr},
        {"RTMAX", SIGRTMAX, nullptr},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession session;
        startDemo(session);
        if (c.viaTerminal != nullptr) {
            sendBytes(session, c.viaTerminal);
        } else {
            kill(session.program, c.signal);
        }
        ASSERT_TRUE(waitForEnd(session));
        EXPECT_TRUE(WIFSIGNALED(session.status) && WTERMSIG(session.status) == c.signal) << session.status;
        expectGivenBack(session);
        EXPECT_EQ(session.screen.cursorRow(), 25);
        EXPECT_EQ(session.screen.cursorColumn(), 1);
    }
}

TEST(TerminalDemo, CrashSignalGivesTheTerminalBack) {
    PtySession session;
    startDemo(session);
    kill(session.program, SIGSEGV);
    ASSERT_TRUE(waitForEnd(session));
    // Dies of the signal (under the address sanitizer: of the abort it ends with).
    EXPECT_TRUE(WIFSIGNALED(session.status) || (WIFEXITED(session.status) && WEXITSTATUS(session.status) != 0));
    EXPECT_TRUE(inNormalMode(terminalModes(session)));
    EXPECT_NE(session.output.find("\x1b[0m\x1b[?25h"), std::string::npos);
}

TEST(TerminalDemo, CtrlZSuspendsInNormalModeAndResumingRepaintsEverything) {
    PtySession session;
    startDemo(session);
    sendBytes(session, "\x1a");
    ASSERT_TRUE(pumpUntil(session, [&] { return processState(session.program) == 'T'; }));
    EXPECT_TRUE(inNormalMode(terminalModes(session)));
    EXPECT_TRUE(pumpUntil(session, [&] { return session.screen.cursorVisible(); }));

    session.screen = VtScreen(25, 80);  // forget what was shown: all of it must come again
    kill(session.program, SIGCONT);
    ASSERT_TRUE(screenShows(session, 1, "Console demo")) << session.output;
    EXPECT_TRUE(screenShows(session, 18, "q quits"));
    EXPECT_EQ(session.screen.text(6, 21, 21), "╔");
    EXPECT_TRUE(pumpUntil(session, [&] { return (terminalModes(session).c_lflag & (ICANON | ECHO)) == 0; }));
    sendBytes(session, "\x1b[B");
    EXPECT_TRUE(screenShows(session, kKeyRow, "Key 1: 0 80 "));
    sendBytes(session, "q");
    ASSERT_TRUE(waitForEnd(session));
    EXPECT_TRUE(WIFEXITED(session.status) && WEXITSTATUS(session.status) == 0);
    expectGivenBack(session);
}

// With SIGHUP ignored nothing tells the program that its terminal is gone
// but the terminal itself: it must end rather than poll a dead terminal for
// ever.
TEST(TerminalDemo, EndsWhenTheTerminalGoesAwayEvenWithHangUpIgnored) {
    PtySession session;
    ASSERT_TRUE(startInPty(session, kDemo, 25, 80, true));
    ASSERT_TRUE(screenShows(session, 18, "q quits"));
    const pid_t program = session.program;
    kill(session.leader, SIGKILL);
    waitpid(session.leader, nullptr, 0);
    session.leader = -1;
    ::close(session.master);
    session.master = -1;
    const auto gone = [program] {
        const char state = processState(program);
        return state == '?' || state == 'Z';
    };
    for (int i = 0; i < 100 && !gone(); ++i) {
        usleep(20'000);
    }
    EXPECT_TRUE(gone()) << "state " << processState(program);
    if (!gone()) {
        kill(program, SIGKILL);
    }
}

TEST(TerminalDemo, SmallWindowGetsAMessageUntilItIsLargeEnough) {
    PtySession session;
    startDemo(session);
    resizeWindow(session, 20, 60);
    ASSERT_TRUE(pumpUntil(session, [&] { return session.screen.contains("at least 80 x 25"); })) << session.output;
    EXPECT_TRUE(session.screen.contains("This one is 60 x 20"));
    EXPECT_FALSE(session.screen.contains("Console demo"));

    resizeWindow(session, 25, 79);
    EXPECT_TRUE(pumpUntil(session, [&] { return session.screen.contains("This one is 79 x 25"); }));
    // Keys typed at the message are thrown away, not acted on unseen nor
    // kept for later (q would end the demo).
    sendBytes(session, "ab\x1b[Aq");
    usleep(200'000);
    resizeWindow(session, 26, 90);
    ASSERT_TRUE(screenShows(session, 1, "Console demo"));
    EXPECT_TRUE(screenShows(session, 18, "q quits"));
    EXPECT_EQ(session.screen.text(10, 21, 21), "╚");
    EXPECT_EQ(session.screen.text(kKeyRow, 1, 7), "Key 0: ");
    sendBytes(session, "c");
    EXPECT_TRUE(screenShows(session, kKeyRow, "Key 1: 99 "));
    sendBytes(session, "q");
    ASSERT_TRUE(waitForEnd(session));
    expectGivenBack(session);
    EXPECT_EQ(session.screen.cursorRow(), 26);  // below the screen, nothing scrolled
    EXPECT_EQ(session.screen.scrolls(), 0);
}

TEST(TerminalDemo, LargerWindowShowsTheGameAtTheTopLeft) {
    PtySession session;
    startDemo(session, 40, 120);
    EXPECT_EQ(session.screen.text(1, 1, 12), "Console demo");
    EXPECT_EQ(session.screen.text(6, 21, 21), "╔");
    EXPECT_EQ(session.screen.at(1, 81), VtCell{});
    EXPECT_EQ(session.screen.at(26, 1), VtCell{});
}

// What the terminal database says decides what is sent: replayed into a
// model of each terminal (one that erases in its own colours where the type
// has no back-colour erase), the demo shows its colours, bright ones too,
// and no cell is left in the terminal's own background.
TEST(TerminalDemo, ShowsItsColoursOnEveryTerminalType) {
    struct Case {
        const char* term;
        bool backColourErase;
    };
    for (const Case c : {Case{"xterm-256color", true}, Case{"screen", false}, Case{"linux", true},
                         Case{"kavelmir-test-unknown-terminal", false}}) {
        SCOPED_TRACE(c.term);
        PtySession session;
        session.term = c.term;
        startDemo(session);
        VtScreen vt(25, 80, c.backColourErase);
        vt.feed(session.output);
        EXPECT_TRUE(vt.unknown().empty()) << vt.unknown().front();
        EXPECT_EQ(vt.text(1, 1, 37), "Console demo: colours, lines and keys");
        EXPECT_EQ(vt.at(3, 11).background, 4);  // PC blue
        EXPECT_EQ(vt.at(3, 41).background, 1);  // PC red
        EXPECT_EQ(vt.at(4, 61).foreground, 9);  // PC light red
        EXPECT_EQ(vt.at(7, 25).foreground, 15);
        EXPECT_TRUE(vt.at(15, 1).blink);
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                ASSERT_NE(vt.at(row, column).background, -1) << row << "," << column;
            }
        }
        sendBytes(session, "q");
        ASSERT_TRUE(waitForEnd(session));
        EXPECT_TRUE(WIFEXITED(session.status) && WEXITSTATUS(session.status) == 0) << session.status;
    }
}

// No terminal type, an empty one or "dumb": the game says so in one line
// and ends with status 1, without having sent the terminal anything else
// or changed its modes.
TEST(TerminalDemo, UnusableTerminalTypeIsOneLineAndStatusOne) {
    struct Case {
        const char* name;
        const char* term;
    };
    for (const Case c : {Case{"not set", nullptr}, Case{"empty", ""}, Case{"dumb", "dumb"}}) {
        SCOPED_TRACE(c.name);
        PtySession session;
        session.term = c.term;
        ASSERT_TRUE(startInPty(session, kDemo, 25, 80));
        ASSERT_TRUE(waitForEnd(session));
        (void)pumpUntil(
            session, [] { return false; }, 100);  // what is still on its way
        EXPECT_TRUE(WIFEXITED(session.status) && WEXITSTATUS(session.status) == 1) << session.status;
        EXPECT_EQ(session.output.find('\x1b'), std::string::npos) << session.output;
        EXPECT_NE(session.output.find("TERM"), std::string::npos) << session.output;
        EXPECT_EQ(session.output.find('\n'), session.output.size() - 1) << session.output;
        EXPECT_TRUE(inNormalMode(terminalModes(session)));
    }
}

TEST(TerminalDemo, WithoutATerminalItSaysSoOnOneLineAndExitsWithOne) {
    int errorPipe[2];
    int outputPipe[2];
    ASSERT_EQ(pipe(errorPipe), 0);
    ASSERT_EQ(pipe(outputPipe), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        dup2(outputPipe[1], STDOUT_FILENO);
        dup2(errorPipe[1], STDERR_FILENO);
        execl(kDemo, kDemo, static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(errorPipe[1]);
    ::close(outputPipe[1]);
    std::string error;
    char buffer[512];
    for (ssize_t got; (got = read(errorPipe[0], buffer, sizeof buffer)) > 0;) {
        error.append(buffer, static_cast<std::size_t>(got));
    }
    const ssize_t outputBytes = read(outputPipe[0], buffer, sizeof buffer);
    int status = 0;
    waitpid(child, &status, 0);
    ::close(errorPipe[0]);
    ::close(outputPipe[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    ASSERT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
    EXPECT_EQ(outputBytes, 0);
}

}  // namespace

}  // namespace kavelmir

// Terminal modes and signals. The handlers only do what is safe inside a
// signal handler: one write() of a fixed string, tcsetattr, sigaction and
// raise, or a byte into the event pipe for the game to pick up at its next
// poll. An ending signal is raised again with the action it had before, so
// the program's exit status still tells that it was killed.

#include "console/terminal/tty.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "console/utf8.hpp"

namespace kavelmir {

namespace {

// Crash signals: a handler that was there before ours (a sanitizer's) still
// gets them once the terminal is given back.
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// Every other signal whose default action ends the program: from the keyboard,
// kill, timeout, a CPU or file-size limit, a timer, a broken pipe. The real-time
// signals, which end it too, are added from SIGRTMIN to SIGRTMAX.
constexpr std::array kOtherEndingSignals = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1,  SIGUSR2,
                                            SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
constexpr int kSignalSlots = NSIG;

struct Tty {
    bool takenOver = false;
    termios saved{};
    termios raw{};
    std::array<int, 2> eventPipe{-1, -1};
    std::array<bool, kSignalSlots> installed{};
    std::array<struct sigaction, kSignalSlots> previous{};
};

Tty tty;
volatile std::sig_atomic_t rawModeActive = 0;

// The farewell line, ready for a single write() from a signal handler.
constexpr std::size_t kFarewellCapacity = 512;
std::array<char, kFarewellCapacity> farewell{};
volatile std::sig_atomic_t farewellLength = 0;

void writeIgnoringResult(int fd, const void* bytes, std::size_t size) {
    // Nothing can be done about a failure here: the terminal may be gone.
    [[maybe_unused]] const ssize_t written = write(fd, bytes, size);
}

// Once only, from a signal handler too.
void writeFarewell() {
    const auto length = static_cast<std::size_t>(farewellLength);
    farewellLength = 0;
    if (length > 0) {
        writeIgnoringResult(STDERR_FILENO, farewell.data(), length);
    }
}

// The terminal back as it was, from a signal handler too.
void restoreFromSignal() {
    if (rawModeActive != 0) {
        writeIgnoringResult(STDOUT_FILENO, kTerminalRestoreBytes.data(), kTerminalRestoreBytes.size());
        tcsetattr(STDIN_FILENO, TCSANOW, &tty.saved);
        rawModeActive = 0;
    }
}

void noteEvent(unsigned event) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(event);
    if (tty.eventPipe[1] >= 0) {
        writeIgnoringResult(tty.eventPipe[1], &byte, 1);
    }
    errno = savedErrno;
}

extern "C" void onEndingSignal(int signalNumber) {
    restoreFromSignal();
    writeFarewell();
    // The signal stays blocked until this handler returns; then it arrives
    // with the action it had before the game started (normally: the end).
    sigaction(signalNumber, &tty.previous[static_cast<std::size_t>(signalNumber)], nullptr);
    raise(signalNumber);
}

extern "C" void onSuspendSignal(int /*signalNumber*/) {
    const int savedErrno = errno;
    restoreFromSignal();
    struct sigaction stop {};
    struct sigaction mine {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &mine);
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &suspend, nullptr);
    raise(SIGTSTP);  // stops here until SIGCONT
    sigaction(SIGTSTP, &mine, nullptr);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &tty.raw) == 0) {
        rawModeActive = 1;
    }
    noteEvent(kTtyResumed);
    errno = savedErrno;
}

extern "C" void onContinueSignal(int /*signalNumber*/) { noteEvent(kTtyResumed); }
extern "C" void onResizeSignal(int /*signalNumber*/) { noteEvent(kTtyResized); }

enum class Takeover { unlessIgnored, onlyDefault };

void installHandler(int signalNumber, void (*handler)(int), int flags, Takeover takeover = Takeover::unlessIgnored) {
    const auto slot = static_cast<std::size_t>(signalNumber);
    if (signalNumber <= 0 || signalNumber >= kSignalSlots) {
        return;
    }
    struct sigaction current {};
    if (sigaction(signalNumber, nullptr, &current) != 0) {
        return;
    }
    const bool custom = (current.sa_flags & SA_SIGINFO) != 0;
    // A signal the program was started with ignored (nohup, a shell without
    // job control) stays ignored. One that something in the program already
    // handles does not end it, so it is left alone too, crash signals aside.
    if (!custom && current.sa_handler == SIG_IGN) {
        return;
    }
    if (takeover == Takeover::onlyDefault && (custom || current.sa_handler != SIG_DFL)) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    if (sigaction(signalNumber, &action, &tty.previous[slot]) == 0) {
        tty.installed[slot] = true;
    }
}

void removeHandlers() {
    for (std::size_t slot = 0; slot < tty.installed.size(); ++slot) {
        if (tty.installed[slot]) {
            sigaction(static_cast<int>(slot), &tty.previous[slot], nullptr);
            tty.installed[slot] = false;
        }
    }
}

void closeEventPipe() {
    for (int& fd : tty.eventPipe) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

termios rawSettingsFrom(const termios& normal) {
    termios raw = normal;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | PARMRK);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);  // ISIG stays
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;  // reads return at once, with what is there
    raw.c_cc[VTIME] = 0;
    return raw;
}

void giveBackAtExit() { ttyGiveBack(); }

}  // namespace

bool ttyStandardStreamsAreTerminals() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

bool ttyTakeOver() {
    if (tty.takenOver) {
        return true;
    }
    if (tcgetattr(STDIN_FILENO, &tty.saved) != 0) {
        return false;
    }
    static const bool atExitRegistered = std::atexit(giveBackAtExit) == 0;
    (void)atExitRegistered;
    tty.raw = rawSettingsFrom(tty.saved);
    if (pipe2(tty.eventPipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        tty.eventPipe = {-1, -1};
    }
    tty.takenOver = true;
    for (int signalNumber : kCrashSignals) {
        installHandler(signalNumber, onEndingSignal, 0);
    }
    for (int signalNumber : kOtherEndingSignals) {
        installHandler(signalNumber, onEndingSignal, 0, Takeover::onlyDefault);
    }
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
        installHandler(signalNumber, onEndingSignal, 0, Takeover::onlyDefault);
    }
    installHandler(SIGTSTP, onSuspendSignal, SA_RESTART);
    installHandler(SIGCONT, onContinueSignal, SA_RESTART);
    installHandler(SIGWINCH, onResizeSignal, SA_RESTART);
    ttyEnterRawMode();
    return true;
}

void ttyEnterRawMode() {
    if (tty.takenOver && tcsetattr(STDIN_FILENO, TCSADRAIN, &tty.raw) == 0) {
        rawModeActive = 1;
    }
}

void ttyGiveBack() {
    if (!tty.takenOver) {
        return;
    }
    if (rawModeActive != 0) {
        ttyWriteAll(kTerminalRestoreBytes);
        tcsetattr(STDIN_FILENO, TCSADRAIN, &tty.saved);
        rawModeActive = 0;
    }
    writeFarewell();
    removeHandlers();
    closeEventPipe();
    tty.takenOver = false;
}

void ttySetFarewell(std::string_view line) {
    farewellLength = 0;
    std::string shown = escapedControls(line);
    const std::size_t room = farewell.size() - 1;  // the line end always fits
    // The reason stands at the end of the line: a long name before it loses
    // its middle, never the reason.
    shown = cutInTheMiddle(shown, room);
    std::copy(shown.begin(), shown.end(), farewell.begin());
    farewell[shown.size()] = '\n';
    farewellLength = static_cast<std::sig_atomic_t>(shown.size() + 1);
}

void ttyWriteAll(std::string_view bytes) {
    constexpr int kBusyRetries = 20;  // a terminal that takes nothing for 2 s is given up
    int retries = 0;
    while (!bytes.empty()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            retries = 0;
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && retries++ < kBusyRetries) {
            pollfd out{STDOUT_FILENO, POLLOUT, 0};
            poll(&out, 1, 100);
        } else {
            return;
        }
    }
}

WindowSize ttyWindowSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 && ioctl(STDIN_FILENO, TIOCGWINSZ, &size) != 0) {
        return {};
    }
    return WindowSize{size.ws_row, size.ws_col};
}

int ttyEventDescriptor() { return tty.eventPipe[0]; }

unsigned ttyTakeEvents() {
    unsigned events = 0;
    if (tty.eventPipe[0] < 0) {
        return events;
    }
    std::array<unsigned char, 64> bytes{};
    for (;;) {
        const ssize_t got = read(tty.eventPipe[0], bytes.data(), bytes.size());
        if (got > 0) {
            for (ssize_t i = 0; i < got; ++i) {
                events |= bytes[static_cast<std::size_t>(i)];
            }
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            return events;
        }
    }
}

void ttyHangUp() {
    ttyGiveBack();
    std::signal(SIGHUP, SIG_DFL);
    sigset_t hangUp;
    sigemptyset(&hangUp);
    sigaddset(&hangUp, SIGHUP);
    sigprocmask(SIG_UNBLOCK, &hangUp, nullptr);
    raise(SIGHUP);
    std::_Exit(128 + SIGHUP);
}

}  // namespace kavelmir

// The terminal device: the game's frames mirrored to a VT terminal, its keys
// decoded from what the terminal sends, and the clock. The terminal shows the
// last frame given, in what the terminal database says the terminal can do;
// after a suspension or a change of window size it is painted afresh, and a
// window too small for 80 x 25 gets a message instead until it is large
// enough again.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "console/device.hpp"
#include "console/program_stop.hpp"
#include "console/terminal/frame_encoder.hpp"
#include "console/terminal/key_decoder.hpp"
#include "console/terminal/terminfo.hpp"
#include "console/terminal/tick_clock.hpp"
#include "console/terminal/tty.hpp"

namespace kavelmir {

namespace {

// How long one key poll may sleep when no key is waiting. A key, a resize or
// the end of a suspension wakes it at once, and it never sleeps past a tick
// boundary, so a loop that polls keys and watches the tick counter sees each
// tick as it comes; between those it leaves the core alone.
constexpr std::int64_t kKeyPollSliceMs = 20;

struct TerminalDevice {
    bool open = false;
    bool windowTooSmall = false;
    bool haveFrame = false;
    Frame latest;             // the frame the game last asked to show
    bool shownKnown = false;  // `shown` is what the terminal has on screen
    Frame shown;
    TerminalState terminal;
    TerminalCapabilities capabilities;
    KeyDecoder keys;
};

TerminalDevice terminalDevice;

static_assert(sizeof(Cell) == 2, "cells are compared as bytes");

bool sameFrame(const Frame& a, const Frame& b) {
    return std::memcmp(a.cells.data(), b.cells.data(), sizeof a.cells) == 0 && a.cursorRow == b.cursorRow &&
           a.cursorColumn == b.cursorColumn && a.cursorVisible == b.cursorVisible;
}

void devicePaint() {
    auto& dev = terminalDevice;
    if (dev.windowTooSmall || !dev.haveFrame) {
        return;
    }
    ttyWriteAll(encodeFrame(dev.shownKnown ? &dev.shown : nullptr, dev.latest, dev.terminal, dev.capabilities));
    dev.shown = dev.latest;
    dev.shownKnown = true;
}

void appendCentred(std::string& out, int row, const std::string& text, int columns) {
    const auto width = static_cast<std::size_t>(std::max(columns, 1));
    const std::string line = text.substr(0, width);
    const int column = 1 + (columns - static_cast<int>(line.size())) / 2;
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(std::max(column, 1)) + "H" + line;
}

void deviceShowSizeMessage(WindowSize size) {
    const int top = std::max(1, size.rows / 2 - 1);
    std::string out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    appendCentred(out, top, "This game needs a window of at least 80 x 25.", size.columns);
    appendCentred(
        out, top + 1,
        "This one is " + std::to_string(size.columns) + " x " + std::to_string(size.rows) + ": please make it larger.",
        size.columns);
    ttyWriteAll(out);
}

// Looks at the window afresh: the message while it is too small, otherwise
// the whole frame, since the terminal may have lost or moved what it showed.
void deviceCheckWindow() {
    auto& dev = terminalDevice;
    const WindowSize size = ttyWindowSize();
    // A terminal that gives no size is taken to be large enough.
    dev.windowTooSmall =
        size.rows > 0 && size.columns > 0 && (size.rows < kScreenRows || size.columns < kScreenColumns);
    dev.shownKnown = false;
    dev.terminal = TerminalState{};
    dev.terminal.windowRows = size.rows;
    dev.terminal.windowColumns = size.columns;
    if (dev.windowTooSmall) {
        deviceShowSizeMessage(size);
    } else {
        devicePaint();
    }
}

void deviceHandleEvents() {
    const unsigned events = ttyTakeEvents();
    if ((events & kTtyResumed) != 0) {
        // The shell may have set its own modes while the game was stopped.
        ttyEnterRawMode();
    }
    if (events != 0) {
        deviceCheckWindow();
    }
}

void deviceReadKeys() {
    std::array<char, 256> buffer{};
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got > 0) {
            keyDecoderFeed(terminalDevice.keys, std::string_view(buffer.data(), static_cast<std::size_t>(got)),
                           clockElapsedMillis());
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && errno == EIO) {
            ttyHangUp();
        }
        return;  // nothing more waiting
    }
}

Key deviceTakeKey() {
    auto& dev = terminalDevice;
    if (dev.windowTooSmall) {
        // While the size message hides the game its keys are thrown away, not
        // kept for later: they would answer a screen the player has not seen,
        // whether now or once the window is large again.
        keyDecoderClear(dev.keys);
        return keys::none;
    }
    keyDecoderExpire(dev.keys, clockElapsedMillis());
    return keyDecoderTake(dev.keys);
}

// Sleeps until the terminal sends something, a signal leaves an event, or
// `timeoutMs` pass (-1: no time limit), and takes in what came: the bytes
// into the key decoder, the events as repaints.
void deviceAwaitInput(int timeoutMs) {
    std::array<pollfd, 2> waitFor{{{STDIN_FILENO, POLLIN, 0}, {ttyEventDescriptor(), POLLIN, 0}}};
    if (poll(waitFor.data(), waitFor.size(), timeoutMs) > 0) {
        if ((waitFor[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            ttyHangUp();
        }
        if ((waitFor[1].revents & POLLIN) != 0) {
            deviceHandleEvents();
        }
        if ((waitFor[0].revents & POLLIN) != 0) {
            deviceReadKeys();
        }
    }
}

// How long a wait for a key may sleep: until the bytes of an unfinished
// sequence settle (a lone Esc becomes the Esc key), else for ever.
int deviceKeyWaitMs() {
    const std::int64_t escDeadline = keyDecoderDeadline(terminalDevice.keys);
    if (escDeadline < 0) {
        return -1;
    }
    return static_cast<int>(std::clamp<std::int64_t>(escDeadline - clockElapsedMillis(), 0, 1000));
}

// Reads the terminal's type from TERM and the terminal database, before
// anything is sent: a type the game cannot play on ends it with one line
// that says what to set.
TerminalCapabilities deviceTerminalCapabilities(Palette palette) {
    const TerminalType type = terminfoDescribe(std::getenv("TERM"));
    if (!type.problem.empty()) {
        std::fprintf(stderr, "%s\n", type.problem.c_str());
        throw ProgramStop{1};
    }
    TerminalCapabilities capabilities = type.capabilities;
    capabilities.palette = palette;
    return capabilities;
}

}  // namespace

namespace device {

void open(const DeviceSettings& settings) {
    if (terminalDevice.open) {
        return;
    }
    (void)clockElapsedNanos();
    terminalDevice = TerminalDevice{};
    const bool terminals = ttyStandardStreamsAreTerminals();
    if (terminals) {
        terminalDevice.capabilities = deviceTerminalCapabilities(settings.palette);
    }
    if (!terminals || !ttyTakeOver()) {
        std::fputs("This game needs a terminal: its standard input and output must both be one.\n", stderr);
        throw ProgramStop{1};
    }
    terminalDevice.open = true;
    deviceCheckWindow();
}

void close() {
    if (!terminalDevice.open) {
        return;
    }
    ttyGiveBack();
    terminalDevice.open = false;
}

void show(const Frame& frame) {
    auto& dev = terminalDevice;
    // The game hands over its frame before every key poll; most of the time
    // nothing changed, and that has to cost next to nothing.
    if (dev.shownKnown && sameFrame(frame, dev.shown)) {
        return;
    }
    dev.latest = frame;
    dev.haveFrame = true;
    if (dev.open) {
        devicePaint();
    }
}

Key pollKey() {
    if (!terminalDevice.open) {
        return keys::none;
    }
    deviceReadKeys();
    const Key key = deviceTakeKey();
    if (key) {
        return key;
    }
    deviceAwaitInput(clockKeyPollWaitMs(clockElapsedNanos(), kKeyPollSliceMs, keyDecoderDeadline(terminalDevice.keys)));
    return deviceTakeKey();
}

// Sleeps in poll() for as long as no key comes: no wake-ups while the player
// thinks, except to settle a lone Esc and for the events of signals.
Key waitForKey() {
    if (!terminalDevice.open) {
        return keys::none;
    }
    deviceReadKeys();
    for (;;) {
        const Key key = deviceTakeKey();
        if (key) {
            return key;
        }
        deviceAwaitInput(deviceKeyWaitMs());
    }
}

void discardKeys() {
    if (!terminalDevice.open) {
        return;
    }
    tcflush(STDIN_FILENO, TCIFLUSH);
    keyDecoderClear(terminalDevice.keys);
}

void noteStopReason(std::string_view reason) {
    std::string line = program_invocation_short_name;
    line += ": ";
    line += reason;
    ttySetFarewell(line);
}

// Sleeps to the next tick boundary; only a resize or a return from Ctrl+Z
// wakes it early (keys wait for the next poll).
void waitForTickChange(std::uint32_t seen) {
    for (;;) {
        const std::int64_t now = clockElapsedNanos();
        if (clockTicksAt(now) != seen) {
            return;
        }
        const std::int64_t waitNanos = clockNanosUntilNextTick(now);
        const int waitMs = static_cast<int>(std::min<std::int64_t>((waitNanos + 999'999) / 1'000'000, 1000));
        pollfd events{ttyEventDescriptor(), POLLIN, 0};
        poll(&events, 1, waitMs);
        if (terminalDevice.open) {
            deviceHandleEvents();
        }
    }
}

}  // namespace device

}  // namespace kavelmir

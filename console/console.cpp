// The screen model and its cursor rules. Everything the game prints goes
// through writeCharacter and lineEnd below; the device only ever sees
// finished frames.

#include "console/console.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "console/device.hpp"
#include "console/key_tape.hpp"

namespace kavelmir {

namespace {

constexpr int kWrapPending = kScreenColumns + 1;

struct Screen {
    Frame frame;     // cells, visible cursor and its visibility
    int row = 1;     // cursor row 1..25
    int column = 1;  // cursor column 1..81 (81: wrap pending)
    Attribute colours = Attribute::make(7, 0, false);
    bool open = false;
    bool changed = true;      // the frame differs from what the device last showed
    std::string stopPrompt;   // the fatal stop's line under its message
    KeyTape* tape = nullptr;  // the run's, when it records or replays
    bool watched = true;      // false: a verification, which hands the device nothing
};

Screen screen;

void markChanged() { screen.changed = true; }

void scrollUp() {
    auto& cells = screen.frame.cells;
    std::move(cells.begin() + 1, cells.end(), cells.begin());
    cells.back().fill(Cell{' ', screen.colours});
    markChanged();
}

void lineEnd() {
    screen.column = 1;
    if (screen.row < kScreenRows) {
        ++screen.row;
    } else {
        scrollUp();
    }
    markChanged();
}

void writeCharacter(std::uint8_t ch) {
    if (screen.column == kWrapPending) {
        lineEnd();
    }
    screen.frame.at(screen.row, screen.column) = Cell{ch, screen.colours};
    ++screen.column;
    markChanged();
}

// Brings the frame's cursor in line with the cursor state and hands the frame
// to the device if anything changed since it was last shown.
void presentFrame() {
    if (!screen.open || !screen.changed || !screen.watched) {
        return;
    }
    screen.frame.cursorRow = screen.row;
    screen.frame.cursorColumn = std::min(screen.column, kScreenColumns);
    device::show(screen.frame);
    screen.changed = false;
}

}  // namespace

void openConsole(const DeviceSettings& settings, std::string_view stopPrompt, KeyTape* tape) {
    screen = Screen{};
    screen.stopPrompt = stopPrompt;
    screen.tape = tape;
    screen.watched = tape == nullptr || tape->isWatched();
    for (auto& row : screen.frame.cells) {
        row.fill(Cell{' ', screen.colours});
    }
    if (screen.watched) {
        device::open(settings);
    }
    screen.open = true;
}

void closeConsole() {
    if (!screen.open) {
        return;
    }
    presentFrame();
    screen.open = false;
    if (screen.watched) {
        device::close();
    }
}

void clearScreen() {
    for (auto& row : screen.frame.cells) {
        row.fill(Cell{' ', screen.colours});
    }
    screen.row = 1;
    screen.column = 1;
    markChanged();
}

void setColor(int foreground, int background) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
        stopWithError("Illegal function call");
    }
    screen.colours = Attribute::make(foreground % 16, background % 8, foreground >= 16);
}

void locate(int row, int column) {
    if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
        stopWithError("Illegal function call");
    }
    screen.row = row;
    screen.column = column;
    markChanged();
}

void locateColumn(int column) { locate(screen.row, column); }

void setCursorVisible(bool visible) {
    if (screen.frame.cursorVisible != visible) {
        screen.frame.cursorVisible = visible;
        markChanged();
    }
}

int cursorRow() {
    if (screen.column == kWrapPending) {
        return std::min(screen.row + 1, kScreenRows);
    }
    return screen.row;
}

int cursorColumn() { return screen.column == kWrapPending ? 1 : screen.column; }

bool cursorWrapPending() { return screen.column == kWrapPending; }

void writeCharacters(std::string_view text) {
    for (char ch : text) {
        writeCharacter(static_cast<std::uint8_t>(ch));
    }
}

void printText(std::string_view text) {
    if (text.empty()) {
        return;
    }
    const auto room = static_cast<std::size_t>(kScreenColumns - (screen.column - 1));
    if (text.size() > room && screen.column != 1) {
        lineEnd();
    }
    writeCharacters(text);
}

void printLine(std::string_view text) {
    printText(text);
    lineEnd();
}

void printSpaces(int count) {
    const int blanks = ((count % kScreenColumns) + kScreenColumns) % kScreenColumns;
    for (int i = 0; i < blanks; ++i) {
        writeCharacter(' ');
    }
}

void tabTo(int column) {
    const int target = (column < 1 ? 0 : column - 1) % kScreenColumns;
    const int current = screen.column - 1;
    if (target >= current) {
        printSpaces(target - current);
    } else {
        lineEnd();
        printSpaces(target);
    }
}

const Frame& screenFrame() {
    screen.frame.cursorRow = screen.row;
    screen.frame.cursorColumn = std::min(screen.column, kScreenColumns);
    return screen.frame;
}

namespace {

bool replaying() { return screen.tape != nullptr && screen.tape->isPlaying(); }

// Sleeps on the device until SPACE goes on or Esc or Q ends the replay. A
// device with no key left to give (a script) goes on as well.
void pauseReplay() {
    for (;;) {
        const Key key = device::waitForKey();
        if (key == keys::space || key.isNone()) {
            return;
        }
        if (KeyTape::controlOf(key) == KeyTape::Control::end) {
            endReplay({}, 0);
        }
    }
}

// Every key the player has typed during a replay: the few that steer it do
// so, the rest are dropped.
void readPlayersKeys() {
    for (Key key = device::pollKey(); key; key = device::pollKey()) {
        switch (KeyTape::controlOf(key)) {
        case KeyTape::Control::pause: pauseReplay(); break;
        case KeyTape::Control::end: endReplay({}, 0);
        case KeyTape::Control::none: break;
        }
    }
}

void waitForPace(KeyTape& tape) {
    if (!tape.isWatched()) {
        return;
    }
    if (tape.speed() <= 0) {
        // As fast as it goes: the player's keys are looked at once a tick.
        if (tape.looksAtPlayersKeys(device::ticks())) {
            readPlayersKeys();
        }
        return;
    }
    for (int waits = tape.ticksBeforeKey(); waits > 0; --waits) {
        readPlayersKeys();
        device::waitForTickChange(device::ticks());
    }
    readPlayersKeys();
}

// The replay's next key, after the pace's wait. A mark where the game asks
// for a key is a drift (the first format's name mark stands for a step of
// play that did not come in the replay, and is passed over); when the steps
// run out, the replay ends.
Key replayedKey(KeyTape& tape) {
    for (;;) {
        const std::optional<RecordedStep> step = tape.nextStep();
        if (!step) {
            endReplay(tape.runOutNote(), 0);
        }
        if (step->kind == RecordedStep::Kind::key) {
            break;
        }
        if (tape.hasMarks()) {
            endReplay(tape.driftNote(step->line), 1);
        }
        tape.takeStep();
    }
    waitForPace(tape);
    const Key key = tape.nextStep()->key;
    tape.takeStep();
    return key;
}

// Where the console hands keys to the game: from a replay's tape, or from the
// device, and then onto the recording's tape. In a replay a poll gets the
// next key as a wait would, since the tape holds only keys the game took.
Key takeKey(bool waiting) {
    presentFrame();
    if (replaying()) {
        return replayedKey(*screen.tape);
    }
    const Key key = waiting ? device::waitForKey() : device::pollKey();
    if (screen.tape != nullptr) {
        screen.tape->noteTaken(key);
    }
    return key;
}

}  // namespace

Key pollKey() { return takeKey(false); }

Key waitForKey() { return takeKey(true); }

void waitTicks(int count) {
    presentFrame();
    if (screen.tape != nullptr && !screen.tape->ticksSleep()) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        device::waitForTickChange(device::ticks());
    }
}

[[noreturn]] void endReplay(std::string_view note, int status) {
    if (!note.empty() && screen.tape != nullptr) {
        screen.tape->setEndNote(note);
    }
    if (!note.empty() && screen.watched) {
        device::noteStopReason(note);
    }
    closeConsole();
    throw ProgramStop{status};
}

[[noreturn]] void stopWithError(std::string_view message) {
    // A caller error can come before the console is open; the stop still has
    // to show its message, so it opens the console itself then.
    if (!screen.open) {
        openConsole();
    }
    if (!screen.watched) {
        // Nobody to show it to: a verification ends with it at once.
        endReplay(message, 1);
    }
    // Also for a window too small to show it, and for a player who ends the
    // program some other way than the key it asks for.
    device::noteStopReason(message);
    lineEnd();
    printText(message);
    lineEnd();
    lineEnd();
    printText(screen.stopPrompt);
    waitTicks(9);  // half a second, so that a key held down does not skip the message
    device::discardKeys();
    while (waitForKey().isNone()) {
    }
    lineEnd();
    closeConsole();
    throw ProgramStop{1};
}

}  // namespace kavelmir

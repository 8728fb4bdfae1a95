#include "console/key_tape.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

#include "console/console.hpp"
#include "console/device.hpp"
#include "console/key_names.hpp"
#include "console/program_stop.hpp"
#include "console/write_all.hpp"

namespace kavelmir {

namespace {

// 18.2 ticks a second over 4 keys a second is 4.55 ticks a key: 91
// twentieths, counted whole so that the pace does not drift.
constexpr int kTwentiethsOfATickPerKey = 91;

struct Tape {
    int recordFd = -1;
    bool playing = false;
    TapeReplay replay;
    std::size_t next = 0;
    int owedTwentieths = 0;  // pace waited for less than it asked, so far
    std::uint32_t lookedAtTick = 0;
};

Tape tape;

[[noreturn]] void endReplay(const std::string& note) {
    if (!note.empty()) {
        device::noteStopReason(note);
    }
    closeConsole();
    throw ProgramStop{0};
}

bool endsReplay(Key key) {
    const Key upper = key.upperCased();
    return upper == keys::esc || upper == Key::character('Q');
}

// Sleeps on the device until SPACE goes on or Esc or Q ends the replay. A
// device with no key left to give (a script) goes on as well.
void pauseReplay() {
    for (;;) {
        const Key key = device::waitForKey();
        if (key == keys::space || key.isNone()) {
            return;
        }
        if (endsReplay(key)) {
            endReplay({});
        }
    }
}

// Every key the player has typed: the few that steer the replay do so,
// the rest are dropped.
void readPlayersKeys() {
    for (Key key = device::pollKey(); key; key = device::pollKey()) {
        if (key == keys::space) {
            pauseReplay();
        } else if (endsReplay(key)) {
            endReplay({});
        }
    }
}

void waitForPace() {
    const int speed = tape.replay.speed;
    if (speed <= 0) {
        // As fast as it goes: the player's keys are looked at once a tick.
        if (device::ticks() != tape.lookedAtTick) {
            tape.lookedAtTick = device::ticks();
            readPlayersKeys();
        }
        return;
    }
    tape.owedTwentieths += kTwentiethsOfATickPerKey;
    const int twentiethsPerTick = 20 * speed;
    while (tape.owedTwentieths >= twentiethsPerTick) {
        tape.owedTwentieths -= twentiethsPerTick;
        readPlayersKeys();
        device::waitForTickChange(device::ticks());
    }
    readPlayersKeys();
}

// One line at the end of the recording, in one write (a signal may split it).
std::optional<std::string> recordLine(std::string_view text) {
    if (const int error = writeAll(tape.recordFd, std::string(text) + "\n"); error != 0) {
        tape.recordFd = -1;
        return std::string("cannot write the recording: ") + std::strerror(error);
    }
    return std::nullopt;
}

}  // namespace

void tapeRecordTo(int fd) {
    tape = Tape{};
    tape.recordFd = fd;
}

void tapePlay(TapeReplay replay) {
    tape = Tape{};
    tape.playing = true;
    tape.replay = std::move(replay);
    tape.lookedAtTick = device::ticks();
}

void tapeEject() { tape = Tape{}; }

bool tapeIsPlaying() { return tape.playing; }

bool tapeTakeMark() {
    if (!tape.playing || tape.next >= tape.replay.steps.size() || !tape.replay.steps[tape.next].key.isNone()) {
        return false;
    }
    ++tape.next;
    return true;
}

Key tapeNextKey() {
    // A mark the game did not take stands for a step of play that did not
    // come in the replay; the keys after it are still the game's.
    while (tapeTakeMark()) {
    }
    if (tape.next >= tape.replay.steps.size()) {
        endReplay(tape.replay.endNote);
    }
    waitForPace();
    return tape.replay.steps[tape.next++].key;
}

std::optional<std::string> tapeNoteTaken(Key key) {
    if (tape.recordFd < 0 || key.isNone()) {
        return std::nullopt;
    }
    return recordLine(keyName(key));
}

void tapeRecordLine(std::string_view line) {
    if (tape.recordFd < 0) {
        return;
    }
    if (const std::optional<std::string> failure = recordLine(line)) {
        stopWithError(*failure);
    }
}

bool tapeTicksSleep() { return !tape.playing || tape.replay.speed > 0; }

}  // namespace kavelmir

/*
 * Plays the console device in memory: the scripted functions prepare and inspect one shared
 * machine, and the device functions read and change that same machine. Keys leave the queue in the
 * order they were pushed, and the last frame shown is kept and counted. The state outlives a
 * scenario, so reset has to come between two that must not affect each other.
 */
#include "console/scripted/controls.hpp"

#include <deque>
#include <stdexcept>

namespace kavelmir {

namespace {

struct ScriptedMachine {
    std::deque<Key> keys;
    bool endWhenKeysRunOut = true;
    std::uint32_t tickCounter = 0;
    device::LocalTime clock = scripted::kScriptedClockStart;
    bool open = false;
    DeviceSettings settings;
    int frames = 0;
    Frame shown;
    scripted::PollWatcher watcher = nullptr;
    scripted::FrameWatcher frameWatcher = nullptr;
    std::string stopReason;
};

ScriptedMachine machine;

}  // namespace

namespace scripted {

// A fresh machine takes its values from the member initialisers, so this also drops both watchers,
// the kept frame and the stop reason.
void reset() { machine = ScriptedMachine{}; }
void pushKey(Key key) { machine.keys.push_back(key); }
void pushKeys(const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        // A text that is no key throws here, with the keys before it already queued.
        machine.keys.push_back(keyFromText(key));
    }
}

Key keyFromText(std::string_view text) {
    if (text.empty()) {
        return keys::none;
    }
    // A lone character 0 is a scan code's lead with no code after it, so it falls through to the
    // throw.
    if (text.size() == 1 && text[0] != '\0') {
        return Key::character(text[0]);
    }
    if (text.size() == 2 && text[0] == '\0') {
        return Key::scan(static_cast<std::uint8_t>(text[1]));
    }
    throw std::invalid_argument("not a key: " + std::string(text));
}

std::string keyText(Key key) {
    if (key.isCharacter()) {
        return std::string(1, key.asCharacter());
    }
    if (key.isScan()) {
        // The braces build a string of two characters, so the leading 0 is kept as content and
        // does not end the text.
        return std::string{'\0', static_cast<char>(key.scanCode())};
    }
    return {};
}
std::size_t keysLeft() { return machine.keys.size(); }
void setPollWatcher(PollWatcher watcher) { machine.watcher = watcher; }
void setFrameWatcher(FrameWatcher watcher) { machine.frameWatcher = watcher; }
void setEndWhenKeysRunOut(bool ends) { machine.endWhenKeysRunOut = ends; }
void setLocalTime(const device::LocalTime& time) { machine.clock = time; }
void setTicks(std::uint32_t ticks) { machine.tickCounter = ticks; }
std::uint32_t ticks() { return machine.tickCounter; }
bool isOpen() { return machine.open; }
const DeviceSettings& openedWith() { return machine.settings; }
int framesShown() { return machine.frames; }
const Frame& lastShownFrame() { return machine.shown; }
const std::string& stopReason() { return machine.stopReason; }

}  // namespace scripted

namespace device {

void open(const DeviceSettings& settings) {
    machine.open = true;
    machine.settings = settings;
}
void close() { machine.open = false; }

void show(const Frame& frame) {
    // Stored and counted before the watcher runs, so a watcher that asks for lastShownFrame or
    // framesShown already finds this frame included.
    machine.shown = frame;
    ++machine.frames;
    if (machine.frameWatcher != nullptr) {
        machine.frameWatcher(frame);
    }
}

Key pollKey() {
    // Runs before the queue is looked at, so a key the watcher pushes can still answer this poll.
    if (machine.watcher != nullptr) {
        machine.watcher();
    }
    if (machine.keys.empty()) {
        if (machine.endWhenKeysRunOut) {
            throw scripted::KeysExhausted{};
        }
        return keys::none;
    }
    const Key key = machine.keys.front();
    machine.keys.pop_front();
    return key;
}

// A script's keys are all typed already: waiting is polling.
Key waitForKey() { return pollKey(); }

// The keys of a script stand for keys typed after the game asks, so there is
// nothing typed ahead to drop.
void discardKeys() {}

void noteStopReason(std::string_view reason) { machine.stopReason = reason; }

std::uint32_t ticks() { return machine.tickCounter; }

void waitForTickChange(std::uint32_t seen) {
    // One step is enough to end the wait: with `seen` 7, a counter at 7 becomes 8, while one
    // already at 9 stays there.
    if (machine.tickCounter == seen) {
        ++machine.tickCounter;
    }
}

LocalTime localTime() { return machine.clock; }

}  // namespace device

}  // namespace kavelmir

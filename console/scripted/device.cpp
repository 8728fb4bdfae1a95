#include "console/scripted/controls.hpp"

#include <deque>
#include <utility>

namespace kavelmir {

namespace {

struct ScriptedMachine {
    std::deque<std::string> keys;
    bool endWhenKeysRunOut = true;
    std::uint32_t tickCounter = 0;
    device::LocalTime clock = scripted::kScriptedClockStart;
    bool open = false;
    int frames = 0;
    Frame shown;
    scripted::PollWatcher watcher = nullptr;
    scripted::FrameWatcher frameWatcher = nullptr;
    std::string stopReason;
};

ScriptedMachine machine;

}  // namespace

namespace scripted {

void reset() { machine = ScriptedMachine{}; }
void pushKey(std::string key) { machine.keys.push_back(std::move(key)); }
void pushKeys(const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        machine.keys.push_back(key);
    }
}
std::size_t keysLeft() { return machine.keys.size(); }
void setPollWatcher(PollWatcher watcher) { machine.watcher = watcher; }
void setFrameWatcher(FrameWatcher watcher) { machine.frameWatcher = watcher; }
void setEndWhenKeysRunOut(bool ends) { machine.endWhenKeysRunOut = ends; }
void setLocalTime(const device::LocalTime& time) { machine.clock = time; }
void setTicks(std::uint32_t ticks) { machine.tickCounter = ticks; }
std::uint32_t ticks() { return machine.tickCounter; }
bool isOpen() { return machine.open; }
int framesShown() { return machine.frames; }
const Frame& lastShownFrame() { return machine.shown; }
const std::string& stopReason() { return machine.stopReason; }

}  // namespace scripted

namespace device {

void open() { machine.open = true; }
void close() { machine.open = false; }

void show(const Frame& frame) {
    machine.shown = frame;
    ++machine.frames;
    if (machine.frameWatcher != nullptr) {
        machine.frameWatcher(frame);
    }
}

std::string pollKey() {
    if (machine.watcher != nullptr) {
        machine.watcher();
    }
    if (machine.keys.empty()) {
        if (machine.endWhenKeysRunOut) {
            throw scripted::KeysExhausted{};
        }
        return {};
    }
    std::string key = std::move(machine.keys.front());
    machine.keys.pop_front();
    return key;
}

// A script's keys are all typed already: waiting is polling.
std::string waitForKey() { return pollKey(); }

// The keys of a script stand for keys typed after the game asks, so there is
// nothing typed ahead to drop.
void discardKeys() {}

void noteStopReason(std::string_view reason) { machine.stopReason = reason; }

std::uint32_t ticks() { return machine.tickCounter; }

void waitForTickChange(std::uint32_t seen) {
    if (machine.tickCounter == seen) {
        ++machine.tickCounter;
    }
}

LocalTime localTime() { return machine.clock; }

}  // namespace device

}  // namespace kavelmir

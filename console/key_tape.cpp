/*
 * Keeps a run's keys as lines of text, either appended to an output as the game takes them or read
 * back from a loaded recording. Recording and replaying both start from a cleared tape, so they
 * exclude each other. In a replay nextStep only looks at the line at the current position and
 * takeStep moves past it; the position and the line numbers advance together, and the notes are
 * built from those numbers.
 */
#include "console/key_tape.hpp"

#include <unistd.h>

#include <cstring>
#include <utility>

#include "console/write_all.hpp"

namespace kavelmir {

namespace {

// 18.2 ticks a second over 4 keys a second is 4.55 ticks a key: 91
// twentieths, counted whole so that the pace does not drift.
constexpr int kTwentiethsOfATickPerKey = 91;

}  // namespace

// The moved-from output gives up its descriptor (-1), so that only one of the two closes it.
RecordingOutput::RecordingOutput(RecordingOutput&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      inMemory_(std::exchange(other.inMemory_, false)),
      path_(std::move(other.path_)),
      text_(std::move(other.text_)) {}

RecordingOutput& RecordingOutput::operator=(RecordingOutput&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            (void)::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        inMemory_ = std::exchange(other.inMemory_, false);
        path_ = std::move(other.path_);
        text_ = std::move(other.text_);
    }
    return *this;
}

RecordingOutput::~RecordingOutput() {
    if (fd_ >= 0) {
        (void)::close(fd_);
    }
}

RecordingOutput RecordingOutput::toMemory() {
    RecordingOutput output;
    output.inMemory_ = true;
    return output;
}

RecordingOutput RecordingOutput::toFile(int fd, std::string path) {
    RecordingOutput output;
    output.fd_ = fd;
    output.path_ = std::move(path);
    return output;
}

int RecordingOutput::write(std::string_view text) {
    if (inMemory_) {
        text_ += text;
        return 0;
    }
    return fd_ < 0 ? EBADF : writeAll(fd_, text);
}

void RecordingOutput::discard() {
    if (fd_ >= 0) {
        (void)::unlink(path_.c_str());  // made by this run, so nobody else's
        (void)::close(fd_);
        // Keeps the destructor from closing the same descriptor again. A recording in memory stays
        // open and is only emptied.
        fd_ = -1;
    }
    text_.clear();
}

void KeyTape::record(RecordingOutput output) {
    *this = KeyTape{};
    output_ = std::move(output);
}

void KeyTape::play(TapeReplay replay) {
    *this = KeyTape{};
    playing_ = true;
    replay_ = std::move(replay);
    at_ = replay_.bodyStart;
    line_ = replay_.bodyLine;
    // Until a step is taken, a run-out note counts from the line ahead of the body.
    lastLine_ = replay_.bodyLine - 1;
}

// One line at the end of the recording, in one write (a signal may split it).
void KeyTape::write(const std::string& line) {
    if (!isRecording()) {
        return;
    }
    if (const int error = output_.write(line + "\n"); error != 0) {
        // Setting failure_ makes isRecording false, so later keys and marks are dropped and the
        // first error is the one kept.
        failure_ = "the recording stopped at key " + std::to_string(keysRecorded_ + 1) + ": " + std::strerror(error);
    }
}

void KeyTape::noteTaken(Key key) {
    if (!isRecording() || key.isNone()) {
        return;
    }
    write(recordedStepLine(RecordedStep::ofKey(key)));
    if (!failure_) {
        ++keysRecorded_;
    }
}

void KeyTape::recordMark(const RecordedStep& mark) { write(recordedStepLine(mark)); }

// Calling this again without takeStep gives the same step; a last line without a newline runs to
// the end of the text.
std::optional<RecordedStep> KeyTape::nextStep() {
    if (!playing_ || at_ >= replay_.text.size()) {
        return std::nullopt;
    }
    const std::string_view text = replay_.text;
    std::size_t end = text.find('\n', at_);
    if (end == std::string_view::npos) {
        end = text.size();
    }
    std::optional<RecordedStep> step = recordedStepFrom(text.substr(at_, end - at_), replay_.withMarks);
    if (step) {
        step->line = line_;
    }
    return step;
}

void KeyTape::takeStep() {
    const std::size_t end = replay_.text.find('\n', at_);
    at_ = end == std::string::npos ? replay_.text.size() : end + 1;
    lastLine_ = line_++;
}

int KeyTape::ticksBeforeKey() {
    // A speed of 0 counts as 1 here, which avoids dividing by zero. At speed 1 the first three
    // keys wait 4, 5 and 4 ticks (91, 102 and 93 twentieths, leaving 11, 2 and 13); the remainder
    // carries over, so 20 keys take exactly 91 ticks.
    const int twentiethsPerTick = 20 * (replay_.speed > 0 ? replay_.speed : 1);
    owedTwentieths_ += kTwentiethsOfATickPerKey;
    const int ticks = owedTwentieths_ / twentiethsPerTick;
    owedTwentieths_ %= twentiethsPerTick;
    return ticks;
}

bool KeyTape::looksAtPlayersKeys(std::uint32_t tick) {
    // The first call only notes its tick and answers false; later ones answer true when the tick
    // differs from the last call's.
    const bool looks = lookedAtOnce_ && tick != lookedAtTick_;
    lookedAtOnce_ = true;
    lookedAtTick_ = tick;
    return looks;
}

KeyTape::Control KeyTape::controlOf(Key key) {
    const Key upper = key.upperCased();
    if (upper == keys::space) {
        return Control::pause;
    }
    return upper == keys::esc || upper == Key::character('Q') ? Control::end : Control::none;
}

void KeyTape::setPlace(int game, int day) {
    game_ = game;
    day_ = day;
}

std::string KeyTape::driftNote(int line) const {
    return replay_.fileName + ":" + std::to_string(line) + ": the game has drifted from its recording on day " +
           std::to_string(day_) + " of game " + std::to_string(game_);
}

std::string KeyTape::runOutNote() const {
    if (replay_.cut) {
        // The cut line is not in the text, so once the steps have run out it is the one after the
        // last line taken.
        return replay_.fileName + ":" + std::to_string(lastLine_ + 1) +
               ": the file ends inside this line, which is not played";
    }
    return replay_.fileName + ":" + std::to_string(lastLine_) + ": the recording ends here, before the game does";
}

}  // namespace kavelmir

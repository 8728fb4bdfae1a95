/*
 * Hashes a game and its random state into one 64-bit number and keeps a run in step with its tape
 * through marks. The same functions serve both ways: when recording they write a mark, when
 * replaying they look at the next step and take it only if it agrees. A game or check mark that
 * differs ends the replay, while a missing name mark is merely reported. startGameOnTape raises
 * the game number that the later checks use, so it must come before them.
 */
#include "engine/recording/game_check.hpp"

#include <cstddef>
#include <optional>

#include "console/console.hpp"
#include "console/recorded_step.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/run_context.hpp"

namespace kavelmir {

namespace {

constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

class Fnv1a64 {
public:
    // FNV-1a takes the byte in before multiplying; the product wraps modulo 2^64, as unsigned
    // arithmetic does.
    void addByte(std::uint8_t byte) { value_ = (value_ ^ byte) * kFnvPrime; }
    // `bytes` bytes of `number`, the lowest first.
    void addLittleEndian(std::uint32_t number, int bytes) {
        for (int i = 0; i < bytes; ++i, number >>= 8U) {
            addByte(static_cast<std::uint8_t>(number & 0xFFU));
        }
    }
    // The cast to unsigned keeps the bit pattern, so -1 goes in as FF FF and the shifts bring in
    // zeros.
    void add16(std::int16_t number) { addLittleEndian(static_cast<std::uint16_t>(number), 2); }
    void add32(std::int32_t number) { addLittleEndian(static_cast<std::uint32_t>(number), 4); }
    [[nodiscard]] std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = kFnvOffsetBasis;
};

std::uint8_t gunBits(const GunSet& guns) {
    std::uint8_t bits = 0;
    // The place in this list is the bit: letterB and letterR together give 1 + 4 = 5. Reordering
    // it would change the digests.
    const Gun all[] = {Gun::letterB, Gun::letter3, Gun::letterR, Gun::letterS};
    for (std::size_t i = 0; i < kGunKinds; ++i) {
        if (guns.has(all[i])) {
            bits = static_cast<std::uint8_t>(bits | (1U << i));
        }
    }
    return bits;
}

// The replay's next step, when it is the mark `kind` (nothing is taken
// otherwise).
std::optional<RecordedStep> nextMark(RunContext& run, RecordedStep::Kind kind) {
    // Looks first and takes only on a match, so a key standing there stays for the game to play.
    std::optional<RecordedStep> step = run.tape.nextStep();
    if (step && step->kind == kind) {
        run.tape.takeStep();
        return step;
    }
    return std::nullopt;
}

[[noreturn]] void drifted(RunContext& run, const RecordedStep& step) { endReplay(run.tape.driftNote(step.line), 1); }

}  // namespace

std::uint64_t gameDigest(const GameState& game, std::uint32_t randomState) {
    Fnv1a64 hash;
    hash.add16(game.day);
    hash.add16(game.year);
    hash.add16(game.location);
    hash.add32(game.cash);
    hash.add32(game.debt);
    hash.add32(game.bank);
    hash.add16(game.health);
    hash.add16(game.freeSpace);
    hash.add16(game.carried);
    hash.add16(game.heat);
    hash.addByte(gunBits(game.guns));
    for (const Holding& holding : game.holdings.rows) {
        hash.add16(holding.count);
    }
    hash.addLittleEndian(randomState, 4);
    return hash.value();
}

void startGameOnTape(RunContext& run) {
    ++run.gameNumber;
    run.tape.setPlace(run.gameNumber, 0);
    const auto number = static_cast<std::uint64_t>(run.gameNumber);
    if (run.tape.isRecording()) {
        run.tape.recordMark(RecordedStep::ofMark(RecordedStep::Kind::game, number));
    }
    if (!isReplay(run) || !run.tape.hasMarks()) {
        return;
    }
    const std::optional<RecordedStep> step = run.tape.nextStep();
    if (!step) {
        return;  // the recording ends here: the next key ends the replay
    }
    // drifted does not return, so the step taken below is known to match.
    if (step->kind != RecordedStep::Kind::game || step->value != number) {
        drifted(run, *step);
    }
    run.tape.takeStep();
}

void checkGameOnTape(RunContext& run) {
    // Set before the comparison, so the tape has this game and day when a drift note is made.
    run.tape.setPlace(run.gameNumber, run.game.day);
    const std::uint64_t digest = gameDigest(run.game, run.random.state);
    if (run.tape.isRecording()) {
        run.tape.recordMark(RecordedStep::ofMark(RecordedStep::Kind::check, digest));
    }
    if (!isReplay(run) || !run.tape.hasMarks()) {
        return;
    }
    const std::optional<RecordedStep> step = run.tape.nextStep();
    if (!step) {
        return;
    }
    if (step->kind != RecordedStep::Kind::check || step->value != digest) {
        drifted(run, *step);
    }
    run.tape.takeStep();
}

void markNameEntryOnTape(RunContext& run) {
    if (run.tape.isRecording()) {
        run.tape.recordMark(RecordedStep::ofMark(RecordedStep::Kind::nameEntry));
    }
}

bool takeNameEntryFromTape(RunContext& run) {
    return isReplay(run) && nextMark(run, RecordedStep::Kind::nameEntry).has_value();
}

}  // namespace kavelmir

/*
 * Replays a recording through the ordinary main loop and reads the results off the run it leaves
 * behind. The text is parsed first; its header supplies the seed and date, and the tape has to be
 * playing before runProgram starts. Afterwards the finished games, then the game still open if the
 * tape stopped inside one, become VerifiedGame entries. The JSON writer stands apart from this and
 * works on a single entry.
 */
#include "verify/verify_run.hpp"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "console/console.hpp"
#include "console/cp437.hpp"
#include "engine/main_loop.hpp"
#include "engine/recording/recording.hpp"
#include "engine/state/money.hpp"
#include "engine/state/run_context.hpp"

namespace kavelmir {

namespace {

std::string_view endName(GameEnd end) {
    switch (end) {
    case GameEnd::days: return "days";
    case GameEnd::killed: return "killed";
    case GameEnd::dare: return "dare";
    }
    return "days";
}

// A JSON string of the screen's bytes: code page 437 as UTF-8, with what
// JSON escapes escaped.
std::string jsonString(std::string_view bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        // Taken as unsigned because a plain char may be signed: 0x80 and above would then be
        // negative and pass for control codes below 0x20.
        const auto byte = static_cast<std::uint8_t>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            constexpr std::string_view kHex = "0123456789abcdef";
            // The two hex digits are the byte's halves: 0x1B gives 1 and b, so the escape ends in
            // 001b.
            out += "\\u00";
            out += kHex[byte >> 4U];
            out += kHex[byte & 0xFU];
        } else {
            appendUtf8(out, cp437ToUnicode(byte));
        }
    }
    return out + "\"";
}

VerifiedGame gameOf(const RecordingHeader& header, int number) {
    VerifiedGame game;
    game.program = header.program;
    game.version = header.version;
    game.rules = header.rules;
    game.seed = seedText(header.seed);
    game.date = header.date;
    game.game = number;
    return game;
}

}  // namespace

Verification verifyRecordingOf(std::string text, std::string_view fileName, std::string_view program,
                               const Theme& theme) {
    Verification result;
    ParsedRecording parsed = parseRecording(std::move(text), program, fileName);
    if (!parsed.recording) {
        result.error = parsed.error;
        return result;
    }
    // Copied out now, because the recording is moved into the replay below while the header is
    // still needed for the seed and the game entries.
    const RecordingHeader header = parsed.recording->header;
    // A replay reads and writes no high-score file: its table lives in the run.
    RunContext run(theme, std::string());
    run.date = header.date;
    TapeReplay replay = replayOf(std::move(*parsed.recording), std::string(fileName));
    replay.speed = 0;
    replay.watched = false;
    run.tape.play(std::move(replay));
    // Stays 1 if runProgram throws, so an exception can't end as a verified recording.
    int status = 1;
    try {
        status = runProgram(run, {}, std::nullopt, header.seed);
    } catch (const std::exception& failure) {
        closeConsole();
        run.tape.setEndNote(std::string(fileName) + ": the verification failed: " + failure.what());
    }

    for (const FinishedGame& finished : run.finishedGames) {
        VerifiedGame game = gameOf(header, static_cast<int>(result.games.size()) + 1);
        game.days = finished.days;
        game.end = endName(finished.end);
        game.netWorth = finished.netWorth;
        game.dead = finished.dead;
        game.name = finished.name;
        result.games.push_back(std::move(game));
    }
    // With gameNumber 3 and two finished games, the third is still open. It is reported only when
    // the status is 0; after a failure just the finished games are listed.
    const bool unfinished = run.gameNumber > static_cast<int>(run.finishedGames.size());
    if (status == 0 && unfinished) {
        // The recording stopped inside this game: what it had come to then.
        const GameState& state = run.game;
        VerifiedGame game = gameOf(header, run.gameNumber);
        game.days = state.day;
        game.end = run.tape.isCut() ? "cut" : "ran-out";
        // The cast makes the whole sum 64 bits wide: 2,000,000,000 in cash and as much in the bank
        // reach 4,000,000,000 before the result is narrowed to 32 bits.
        game.netWorth = saturated<std::int32_t>(static_cast<std::int64_t>(state.cash) - state.debt + state.bank);
        game.dead = state.health <= 0;
        result.games.push_back(std::move(game));
    }
    // A recording that merely ran out is still ok; one cut inside a line is not, even with status
    // 0, though its last game is listed.
    result.ok = status == 0 && !run.tape.isCut();
    if (!result.ok) {
        result.error = run.tape.endNote().empty() ? std::string(fileName) + ": the replay stopped" : run.tape.endNote();
    }
    return result;
}

std::string verifiedGameJson(const VerifiedGame& game) {
    return "{\"program\":" + jsonString(game.program) + ",\"version\":" + jsonString(game.version) +
           ",\"rules\":" + std::to_string(game.rules) + ",\"seed\":" + jsonString(game.seed) +
           ",\"date\":" + jsonString(game.date) + ",\"game\":" + std::to_string(game.game) +
           ",\"days\":" + std::to_string(game.days) + ",\"end\":" + jsonString(game.end) +
           ",\"net_worth\":" + std::to_string(game.netWorth) + ",\"dead\":" + (game.dead ? "true" : "false") +
           ",\"name\":" + (game.name ? jsonString(*game.name) : std::string("null")) + "}";
}

}  // namespace kavelmir

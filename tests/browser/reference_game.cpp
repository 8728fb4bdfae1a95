// Writes the reference a browser game is checked against: a whole game of
// one program on the scripted device (the trader of the benchmarks, from a
// fixed random state), as the keys typed and, for each, the screen the game
// showed when it asked for that key, then the screen it ended on.
// Usage: reference_game kavelmir|gravolta RANDOM_STATE|seed=S OUTPUT.json
// (seed=S: the state a program starts its game from on seed S, as a world
// game's page does with the day's seed).
// With --keys, plays the keys of a JSON array instead and prints the net
// worth the game ended on (cash and savings less the debt):
//        reference_game --keys kavelmir|gravolta RANDOM_STATE|seed=S KEYS.json

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/scripted/controls.hpp"
#include "engine/main_loop.hpp"
#include "engine/recording/seed.hpp"
#include "engine/state/draws.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/run_context.hpp"
#include "support/json.hpp"
#include "support/scratch_directory.hpp"
#include "support/whole_game.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

std::vector<Frame> framesAsked;

void noteAsked() { framesAsked.push_back(scripted::lastShownFrame()); }

std::string base64(const std::vector<std::uint8_t>& bytes) {
    static constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t left = bytes.size() - at;
        const std::uint32_t group = (std::uint32_t{bytes[at]} << 16) |
                                    (left > 1 ? std::uint32_t{bytes[at + 1]} << 8 : 0) |
                                    (left > 2 ? std::uint32_t{bytes[at + 2]} : 0);
        for (std::size_t digit = 0; digit < 4; ++digit) {
            out += digit <= left ? kDigits[(group >> (18 - 6 * digit)) & 0x3F] : '=';
        }
    }
    return out;
}

// A frame as the page keeps it: each cell's byte and attribute, row by row.
std::string screenJson(const Frame& frame) {
    std::vector<std::uint8_t> bytes;
    for (const auto& row : frame.cells) {
        for (const Cell& cell : row) {
            bytes.push_back(cell.ch);
            bytes.push_back(cell.attr.value);
        }
    }
    return "{\"cells\":\"" + base64(bytes) + "\",\"cursor\":[" + std::to_string(frame.cursorRow) + "," +
           std::to_string(frame.cursorColumn) + "," + (frame.cursorVisible ? "true" : "false") + "]}";
}

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || c == '"' || c == '\\') {
            static constexpr std::string_view kHex = "0123456789abcdef";
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

int writeReference(std::string_view program, std::uint32_t randomState, const std::string& path) {
    const Theme& theme = program == "gravolta" ? kGravoltaTheme : kKavelmirTheme;
    const WholeGameRun run = playWholeGame(theme, randomState);
    const ScratchDirectory directory;  // the same fresh start: no high-score file
    scripted::reset();
    scripted::pushKeys(run.keys);
    scripted::setPollWatcher(noteAsked);
    RunSettings settings;
    settings.randomState = randomState;
    const int status = runProgram(theme, settings);
    scripted::setPollWatcher(nullptr);
    if (status != 0 || framesAsked.size() != run.keys.size()) {
        std::cerr << "the replay of the game did not go as it was played\n";
        return 1;
    }
    std::ofstream out(path);
    out << "{\"program\":" << jsonString(program) << ",\"random_state\":" << randomState
        << ",\"today\":\"12-05-1996\",\"steps\":[";
    for (std::size_t i = 0; i < run.keys.size(); ++i) {
        out << (i > 0 ? ",\n" : "\n") << "{\"key\":" << jsonString(run.keys[i])
            << ",\"asked\":" << screenJson(framesAsked[i]) << "}";
    }
    out << "],\n\"final\":" << screenJson(scripted::lastShownFrame()) << "}\n";
    return out.good() ? 0 : 1;
}

// The same keys on the scripted device, from a fresh start, to the end.
int printNetWorth(std::string_view program, std::uint32_t randomState, const std::string& keysPath) {
    const Theme& theme = program == "gravolta" ? kGravoltaTheme : kKavelmirTheme;
    std::vector<std::string> keys;
    for (const JsonValue& key : readJsonFile(keysPath).array) {
        keys.push_back(key.string);
    }
    const ScratchDirectory directory;
    scripted::reset();
    scripted::pushKeys(keys);
    RunContext run(theme);
    try {
        if (runProgram(run, {}, randomState) != 0 || scripted::keysLeft() != 0) {
            std::cerr << "the keys did more than play one whole game\n";
            return 1;
        }
    } catch (const scripted::KeysExhausted&) {
        std::cerr << "the keys ran out before the game ended\n";
        return 1;
    }
    const GameState& game = run.game;
    std::cout << static_cast<std::int64_t>(game.cash) + game.bank - game.debt << '\n';
    return 0;
}

// The random state after a program's seeding from `seed`.
std::uint32_t stateOnSeed(std::string_view seed) {
    constexpr std::uint32_t kStartState = 0x050000;  // the random source as a program starts
    const std::optional<Seed> parsed = parseSeed(seed);
    if (!parsed) {
        throw std::invalid_argument("no seed: " + std::string(seed));
    }
    RandomSource random;
    setRandomState(random, kStartState);
    seedRandom(random, seedValue(*parsed));
    return random.state;
}

std::uint32_t startingState(std::string_view argument) {
    if (argument.starts_with("seed=")) {
        return stateOnSeed(argument.substr(5));
    }
    return static_cast<std::uint32_t>(std::strtoul(std::string(argument).c_str(), nullptr, 0));
}

}  // namespace

}  // namespace kavelmir

int main(int argc, char** argv) {
    const bool keys = argc == 5 && std::string_view(argv[1]) == "--keys";
    if (!keys && argc != 4) {
        std::cerr << "usage: reference_game kavelmir|gravolta RANDOM_STATE|seed=S OUTPUT.json\n"
                     "       reference_game --keys kavelmir|gravolta RANDOM_STATE|seed=S KEYS.json\n";
        return 2;
    }
    char** args = keys ? argv + 2 : argv + 1;
    try {
        const std::uint32_t state = kavelmir::startingState(args[1]);
        return keys ? kavelmir::printNetWorth(args[0], state, args[2])
                    : kavelmir::writeReference(args[0], state, args[2]);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}

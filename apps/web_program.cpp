#include "apps/web_program.hpp"

#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.hpp"
#include "engine/main_loop.hpp"
#include "engine/recording/recording.hpp"
#include "engine/recording/recording_writer.hpp"
#include "engine/recording/seed.hpp"
#include "engine/state/run_context.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

// A world game's recording is about a kilobyte; a page's replay no larger
// than the world table takes.
constexpr int kLargestReplay = 64 * 1024;

// clang-format off
EM_JS(int, kavelmir_page_random_state, (), { return Module.kavelmirPage.randomState(); });
EM_JS(void, kavelmir_page_edition, (char* name, int size), {
    stringToUTF8(Module.kavelmirPage.edition(), name, size);
});
// The day's seed of a world game ("" for an ordinary game).
EM_JS(void, kavelmir_page_world_seed, (char* text, int size), {
    stringToUTF8(Module.kavelmirPage.worldSeed(), text, size);
});
// A recording the page hands over to replay: its length (-1 for none), its
// bytes, and the pace.
EM_JS(int, kavelmir_page_replay_size, (), {
    const replay = Module.kavelmirPage.replay();
    return replay ? replay.length : -1;
});
EM_JS(void, kavelmir_page_replay_copy, (char* bytes, int size), {
    HEAPU8.set(Module.kavelmirPage.replay().subarray(0, size), bytes);
});
EM_JS(int, kavelmir_page_replay_speed, (), { return Module.kavelmirPage.replaySpeed(); });
// The world game's recording, once the run is over, for the page to send.
EM_JS(void, kavelmir_page_world_recorded, (const char* bytes, int size), {
    Module.kavelmirPage.worldRecorded(HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, kavelmir_page_replay_refused, (const char* reason), {
    Module.kavelmirPage.noteStop(UTF8ToString(reason));
});
// clang-format on

// The random state the test page asks the game to start from instead of
// the seeding from the clock; nothing on an edition's own page.
std::optional<std::uint32_t> startingRandomState() {
    const int state = kavelmir_page_random_state();
    if (state < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(state);
}

std::string pageEdition() {
    std::array<char, 16> name{};
    kavelmir_page_edition(name.data(), static_cast<int>(name.size()));
    return std::string_view(name.data()) == "gravolta" ? "gravolta" : "kavelmir";
}

// The edition the page names; the street market unless it names the other.
const Theme& themeOf(std::string_view edition) { return edition == "gravolta" ? kGravoltaTheme : kKavelmirTheme; }

std::optional<Seed> worldSeed() {
    std::array<char, 32> text{};
    kavelmir_page_world_seed(text.data(), static_cast<int>(text.size()));
    return text[0] == '\0' ? std::nullopt : parseSeed(text.data());
}

// The recording the page gives to replay, read and checked as a file would
// be; nothing when the page gives none, and the reason when it cannot be
// replayed.
std::optional<ParsedRecording> pageReplay(std::string_view edition) {
    const int size = kavelmir_page_replay_size();
    if (size < 0) {
        return std::nullopt;
    }
    if (size > kLargestReplay) {
        return ParsedRecording{std::nullopt, "the recording is larger than a world game"};
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    kavelmir_page_replay_copy(text.data(), size);
    return parseRecording(std::move(text), edition, "world.rec");
}

}  // namespace

int runWebProgram() {
    const std::string edition = pageEdition();
    RunContext run(themeOf(edition));
    std::optional<Seed> seed = worldSeed();
    const bool world = seed.has_value();
    if (world) {
        // The world game is recorded in memory, as --record would write it.
        run.date = today();
        RecordingHeader header;
        header.program = edition;
        header.version = KAVELMIR_VERSION;
        header.seed = *seed;
        header.date = run.date;
        run.tape.record(recordingInMemory(header));
    } else if (std::optional<ParsedRecording> parsed = pageReplay(edition)) {
        if (!parsed->recording) {
            kavelmir_page_replay_refused(parsed->error.c_str());
            emscripten_force_exit(1);
            return 1;
        }
        seed = parsed->recording->header.seed;
        run.date = parsed->recording->header.date;
        TapeReplay replay = replayOf(std::move(*parsed->recording), "world.rec");
        replay.speed = kavelmir_page_replay_speed();
        run.tape.play(std::move(replay));
    }
    const int status = runProgram(run, DeviceSettings{}, startingRandomState(), seed);
    if (world) {
        const std::string& recorded = run.tape.output().memory();
        kavelmir_page_world_recorded(recorded.data(), static_cast<int>(recorded.size()));
    }
    // The game's waits kept the page's runtime alive; the end of the game is
    // the end of the program, and the page is told so.
    emscripten_force_exit(status);
    return status;
}

}  // namespace kavelmir

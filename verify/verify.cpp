// The verifier for either program, on the scripted device: for a server
// that verifies recordings in its own process, and for the tests and
// benchmarks that make recordings from keys.

#include "verify/verify.hpp"

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "console/console.hpp"
#include "console/scripted/controls.hpp"
#include "engine/main_loop.hpp"
#include "engine/recording/recording.hpp"
#include "engine/recording/recording_writer.hpp"
#include "engine/recording/rules.hpp"
#include "engine/state/run_context.hpp"
#include "themes/theme.hpp"
#include "verify/verify_run.hpp"

namespace kavelmir {

namespace {

const Theme* themeOf(std::string_view program) {
    if (program == "kavelmir") {
        return &kKavelmirTheme;
    }
    if (program == "gravolta") {
        return &kGravoltaTheme;
    }
    return nullptr;
}

// The program a recording's header names, or nothing when its second line
// is no program line (the reader then says what is wrong).
std::string_view programNamed(std::string_view text) {
    constexpr std::string_view kLead = "program ";
    const std::size_t second = text.find('\n');
    if (second == std::string_view::npos || !text.substr(second + 1).starts_with(kLead)) {
        return {};
    }
    const std::string_view rest = text.substr(second + 1 + kLead.size());
    return rest.substr(0, rest.find_first_of(" \n"));
}

// A directory of its own for a recorded run's high-score file, gone again
// afterwards: a recording made here starts from an empty table, as on a
// machine where the game was never played.
class ScratchTable {
public:
    ScratchTable() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kavelmir-keys-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a directory for the high-score table");
        }
        directory_ = pattern;
    }
    ScratchTable(const ScratchTable&) = delete;
    ScratchTable& operator=(const ScratchTable&) = delete;
    ~ScratchTable() {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    [[nodiscard]] std::string file() const { return (directory_ / kHighScoreFileName).string(); }

private:
    std::filesystem::path directory_;
};

}  // namespace

Verification verifyRecording(std::string_view text, std::string_view fileName) {
    const Theme* theme = themeOf(programNamed(text));
    // Another program's or a damaged header: the reader says which.
    return verifyRecordingOf(std::string(text), fileName,
                             theme != nullptr ? programNamed(text) : std::string_view("kavelmir"),
                             theme != nullptr ? *theme : kKavelmirTheme);
}

std::string recordKeys(std::string_view program, std::string_view seed, std::string_view date,
                       const std::vector<Key>& keys) {
    const Theme* theme = themeOf(program);
    const std::optional<Seed> parsedSeed = parseSeed(seed);
    if (theme == nullptr || !parsedSeed || !isRecordingDate(date)) {
        throw std::invalid_argument("recordKeys: no such program, seed or date");
    }
    RecordingHeader header;
    header.program = program;
    header.version = KAVELMIR_VERSION;
    header.rules = kRulesVersion;
    header.seed = *parsedSeed;
    header.date = date;
    const ScratchTable table;
    RunContext run(*theme, table.file());
    run.date = date;
    run.tape.record(recordingInMemory(header));
    scripted::reset();
    for (const Key key : keys) {
        scripted::pushKey(key);
    }
    try {
        (void)runProgram(run, {}, std::nullopt, *parsedSeed);
    } catch (const scripted::KeysExhausted&) {
        closeConsole();  // the keys ran out before the run did
    }
    return run.tape.output().memory();
}

}  // namespace kavelmir

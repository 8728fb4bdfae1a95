// Seeds, daily games, recordings and replays through the command line, on
// the scripted device: a recorded game replays to the same frames, a cut
// recording up to the cut, damaged recordings are refused before anything
// is drawn, and a replay leaves the high-score file alone.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "apps/program.hpp"
#include "console/console.hpp"
#include "console/scripted/controls.hpp"
#include "engine/high_scores/file/score_file.hpp"
#include "engine/recording/seed.hpp"
#include "engine/state/draws.hpp"
#include "support/scratch_directory.hpp"
#include "support/screen_text.hpp"
#include "support/whole_game.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

constexpr std::uint32_t kStartState = 0x050000;  // the random source as a program starts
constexpr std::string_view kNameQuestion = " Please enter your name: ";
constexpr std::string_view kReplayNotice = " A replay saves nothing; the name as typed: ";

struct Edition {
    ProgramInfo program;
    const Theme* theme;
};

const Edition kKavelmir{{"kavelmir", "A game for the test."}, &kKavelmirTheme};
const Edition kGravolta{{"gravolta", "A game for the test."}, &kGravoltaTheme};

std::vector<Frame>* collected = nullptr;
void collectFrame(const Frame& frame) { collected->push_back(frame); }

struct ProgramRun {
    int status = -1;  // -1: still waiting for a key when the script ran out
    std::vector<Frame> frames;
    std::string errors;  // what went to standard error
};

// Runs the command line from a fresh program state with `keys` typed, up to
// its end or the first wait after the last key.
ProgramRun runWith(const Edition& edition, std::vector<std::string> arguments, const std::vector<std::string>& keys,
                   const device::LocalTime& clock = scripted::kScriptedClockStart) {
    arguments.insert(arguments.begin(), std::string(edition.program.name));
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    scripted::reset();
    scripted::setLocalTime(clock);
    scripted::pushKeys(keys);
    ProgramRun run;
    collected = &run.frames;
    scripted::setFrameWatcher(collectFrame);
    ::testing::internal::CaptureStderr();
    try {
        run.status = runCommandLine(edition.program, *edition.theme, static_cast<int>(argv.size() - 1), argv.data());
    } catch (const scripted::KeysExhausted&) {
        closeConsole();
    }
    run.errors = ::testing::internal::GetCapturedStderr();
    scripted::setFrameWatcher(nullptr);
    collected = nullptr;
    return run;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A whole game of the trader's from `randomState`, in the current directory's
// high-score file.
WholeGameRun traderGame(const Theme& theme, std::uint32_t randomState) { return playWholeGame(theme, randomState); }

std::uint32_t stateAfterSeeding(std::string_view seed) {
    RandomSource random;
    setRandomState(random, kStartState);
    seedRandom(random, seedValue(*parseSeed(seed)));
    return random.state;
}

// The date line and the rows of the board or message under the panel.
std::string boardRows(const Frame& frame) {
    std::string rows = rowText(frame, 1) + "\n";
    for (int row = 19; row <= 22; ++row) {
        rows += rowText(frame, row) + "\n";
    }
    return rows;
}

// The frames of a replay are those of the game recorded, but where the name
// was asked: there the replay says it saves nothing and shows the name as it
// was typed, without the cursor. Empty when they agree, else what differs.
std::string differenceBesideTheName(const Frame& recorded, const Frame& replayed) {
    if (recorded == replayed) {
        return {};
    }
    for (int row = 1; row <= kScreenRows; ++row) {
        const std::string asked = rowText(recorded, row);
        const std::string told = rowText(replayed, row);
        if (asked == told) {
            continue;
        }
        if (!asked.starts_with(kNameQuestion) || !told.starts_with(kReplayNotice) ||
            asked.substr(kNameQuestion.size(), 30) != told.substr(kReplayNotice.size(), 30)) {
            return "row " + std::to_string(row) + ":\n|" + asked + "|\n|" + told + "|";
        }
    }
    return {};
}

struct RecordedGame {
    std::string seed;
    const Edition* edition;
};

// A trader plays a whole game of each program from a few seeds, with the
// police, the lenders and the high-score table on the way; the game is
// recorded through the command line and replayed at full speed.
TEST(RecordingAndReplay, AReplayShowsTheFramesOfTheGameRecorded) {
    const std::vector<RecordedGame> games = {
        {"43200", &kKavelmir},
        {"24199.19", &kKavelmir},
        {"0.01", &kGravolta},
        {"61505.37", &kGravolta},
    };
    for (const RecordedGame& game : games) {
        SCOPED_TRACE(std::string(game.edition->program.name) + " from seed " + game.seed);
        const ScratchDirectory directory;
        ASSERT_TRUE(directory.ready());
        const WholeGameRun trader = traderGame(*game.edition->theme, stateAfterSeeding(game.seed));
        ASSERT_EQ(trader.exitStatus, 0);
        EXPECT_GT(trader.chaseRounds, 0);
        EXPECT_GE(trader.journeys, 6);  // home at least once after the first day: the lenders ask
        EXPECT_TRUE(trader.enteredHighScores);

        const std::filesystem::path recording = std::filesystem::absolute("game.rec");
        const ProgramRun recorded =
            runWith(*game.edition, {"--record=" + recording.string(), "--seed=" + game.seed}, trader.keys);
        ASSERT_EQ(recorded.status, 0) << recorded.errors;
        ASSERT_EQ(recorded.frames, trader.frames);  // the recording changed nothing of the game
        const std::string recordingText = fileText(recording);
        EXPECT_NE(recordingText.find("\n[name]\n"), std::string::npos);

        // Replayed elsewhere, another day, at another time: none of it counts.
        const ScratchDirectory elsewhere;  // no high-score file here
        const ProgramRun replayed = runWith(*game.edition, {"--replay=" + recording.string(), "--replay-speed=0"}, {},
                                            {2031, 7, 9, 17, 45, 12, 34});
        EXPECT_EQ(replayed.status, 0) << replayed.errors;
        EXPECT_EQ(replayed.errors, "");
        ASSERT_EQ(replayed.frames.size(), recorded.frames.size());
        int namedFrames = 0;
        for (std::size_t i = 0; i < recorded.frames.size(); ++i) {
            const std::string difference = differenceBesideTheName(recorded.frames[i], replayed.frames[i]);
            ASSERT_EQ(difference, "") << "frame " << i;
            namedFrames += recorded.frames[i] != replayed.frames[i] ? 1 : 0;
        }
        EXPECT_GT(namedFrames, 0);  // the name question was there, and told otherwise
        EXPECT_FALSE(std::filesystem::exists("kavelmir.sco"));
        EXPECT_EQ(fileText(recording), recordingText);
    }
}

// A run of two games replays game by game: the second, started by Y to
// "Play again?", to the screen its recording stops at.
TEST(RecordingAndReplay, ARunOfTwoGamesReplaysToTheFramesRecorded) {
    const ScratchDirectory directory;
    ASSERT_TRUE(directory.ready());
    const WholeGameRun trader = traderGame(kGravoltaTheme, stateAfterSeeding("0.01"));
    std::vector<std::string> keys = trader.keys;
    ASSERT_EQ(keys.back(), "N");
    keys.back() = "Y";
    keys.insert(keys.end(), {"b", "a", "3", "\r", "j", "4", " "});
    const ProgramRun recorded = runWith(kGravolta, {"--record=two.rec", "--seed=0.01"}, keys);
    ASSERT_EQ(recorded.status, -1);  // waiting for the next key
    const std::string text = fileText("two.rec");
    ASSERT_NE(text.find("\ngame 2\n"), std::string::npos);
    const ProgramRun replayed = runWith(kGravolta, {"--replay=two.rec", "--replay-speed=0"}, {});
    EXPECT_EQ(replayed.status, 0);
    ASSERT_EQ(replayed.frames.size(), recorded.frames.size());
    for (std::size_t i = 0; i < recorded.frames.size(); ++i) {
        ASSERT_EQ(differenceBesideTheName(recorded.frames[i], replayed.frames[i]), "") << "frame " << i;
    }
    EXPECT_EQ(rowText(replayed.frames.back(), 1), rowText(recorded.frames.back(), 1));
}

// Cut after any line, a recording replays up to the cut: the frames shown are
// those of the whole replay up to the screen that waited for the next key,
// and a line says where the recording ended. Cut inside the header, it is
// refused before anything is drawn.
TEST(RecordingAndReplay, ARecordingCutAfterAnyLineReplaysUpToThere) {
    const ScratchDirectory directory;
    ASSERT_TRUE(directory.ready());
    const std::vector<std::string> keys = {" ", "b", "x", "a", "1", "\x7f", "2", "\r",
                                           "j", "3", " ", "s", "a", "\x1b", "j", "2"};
    ASSERT_EQ(runWith(kKavelmir, {"--record=game.rec", "--seed=43200"}, keys).status, -1);
    const std::string whole = fileText("game.rec");
    const ProgramRun full = runWith(kKavelmir, {"--replay=game.rec", "--replay-speed=0"}, {});
    ASSERT_EQ(full.status, 0);

    std::size_t framesBefore = 0;
    int line = 0;
    for (std::size_t end = whole.find('\n'); end != std::string::npos; end = whole.find('\n', end + 1)) {
        ++line;
        writeFile("cut.rec", whole.substr(0, end + 1));
        const ProgramRun cut = runWith(kKavelmir, {"--replay=cut.rec", "--replay-speed=0"}, {});
        SCOPED_TRACE("cut after line " + std::to_string(line));
        if (line < 5) {
            EXPECT_EQ(cut.status, 1);
            EXPECT_TRUE(cut.frames.empty());
            EXPECT_EQ(scripted::framesShown(), 0);
            EXPECT_TRUE(cut.errors.starts_with("kavelmir: cut.rec:" + std::to_string(line + 1) +
                                               ": the recording ends inside its header"))
                << cut.errors;
            continue;
        }
        EXPECT_EQ(cut.status, 0);
        EXPECT_EQ(scripted::stopReason(),
                  "cut.rec:" + std::to_string(line) + ": the recording ends here, before the game does");
        ASSERT_FALSE(cut.frames.empty());
        ASSERT_LE(cut.frames.size(), full.frames.size());
        EXPECT_GE(cut.frames.size(), framesBefore);
        EXPECT_TRUE(std::equal(cut.frames.begin(), cut.frames.end(), full.frames.begin()));
        framesBefore = cut.frames.size();
    }
    int checks = 0;
    for (std::size_t at = whole.find("\ncheck "); at != std::string::npos; at = whole.find("\ncheck ", at + 1)) {
        ++checks;
    }
    EXPECT_GT(checks, 0);
    EXPECT_EQ(line, 5 + 1 + checks + static_cast<int>(keys.size()));  // the header, "game 1", the checks, the keys
    EXPECT_EQ(framesBefore, full.frames.size());
}

TEST(RecordingAndReplay, DamagedRecordingsAreRefusedBeforeAnythingIsDrawn) {
    const ScratchDirectory directory;
    ASSERT_TRUE(directory.ready());
    const std::string header = "recording format 1\nprogram kavelmir 1.0\nseed 43200.00\ndate 12-05-1996\n";
    const struct {
        std::string text;
        std::string_view error;
    } cases[] = {
        {"", "kavelmir: r.rec: the file is empty, not a recording\n"},
        {"recording format 1\nprogram gravolta 1.0\nseed 1\ndate 12-05-1996\nSpace\n",
         "kavelmir: r.rec:2: a recording of 'gravolta', not of 'kavelmir'\n"},
        {"recording format 9\nprogram kavelmir 1.0\n",
         "kavelmir: r.rec:1: a recording in format '9', this game reads formats 1 to 2\n"},
        {header + "Space\nB\nPgDn\n", "kavelmir: r.rec:7: unknown key name 'PgDn'\n"},
        {"recording format 1\nprogram kavelmir 1.0\nseed 90000\ndate 12-05-1996\n",
         "kavelmir: r.rec:3: a bad seed '90000' (seconds since midnight, 0 to 86399.99)\n"},
        {header + "Space\n\x1b[2J\n", "kavelmir: r.rec:6: unknown key name '\\x1b[2J'\n"},
    };
    for (const auto& c : cases) {
        writeFile("r.rec", c.text);
        const ProgramRun run = runWith(kKavelmir, {"--replay=r.rec"}, {" "});
        EXPECT_EQ(run.status, 1) << c.error;
        EXPECT_EQ(run.errors, c.error);
        EXPECT_EQ(scripted::framesShown(), 0) << c.error;
        EXPECT_EQ(scripted::keysLeft(), 1U) << c.error;
        EXPECT_FALSE(std::filesystem::exists("kavelmir.sco")) << c.error;
    }
    const ProgramRun missing = runWith(kKavelmir, {"--replay=none.rec"}, {" "});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.errors, "kavelmir: cannot read the recording 'none.rec': No such file or directory\n");
}

// A disk that fills up under the recording, here in the middle of the name
// typed for the table (the file may not grow past there; the table's 920
// bytes fit): the game plays on with the screens
// it always had, the table entry is saved, and once the game is over one
// line says where the recording stopped and why, with status 1. What was
// written replays.
TEST(RecordingAndReplay, ARecordingThatCannotBeWrittenEndsButTheGameGoesOn) {
    const ScratchDirectory directory;
    ASSERT_TRUE(directory.ready());
    const WholeGameRun trader = traderGame(kKavelmirTheme, stateAfterSeeding("43200"));
    ASSERT_TRUE(trader.enteredHighScores);
    ASSERT_EQ(runWith(kKavelmir, {"--record=whole.rec", "--seed=43200"}, trader.keys).status, 0);
    const std::string whole = fileText("whole.rec");
    const std::size_t name = whole.find("[name]\n");
    ASSERT_NE(name, std::string::npos);
    const auto fileLimit = static_cast<rlim_t>(name + 10);  // "[name]", "T", and "r" without its newline
    ASSERT_GT(fileLimit, 920U);
    std::filesystem::remove("kavelmir.sco");
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        const rlimit limit{fileLimit, fileLimit};
        (void)::setrlimit(RLIMIT_FSIZE, &limit);
        (void)std::signal(SIGXFSZ, SIG_IGN);
        const ProgramRun run = runWith(kKavelmir, {"--record=game.rec", "--seed=43200"}, trader.keys);
        const std::string told =
            std::to_string(run.status) + (run.frames == trader.frames ? " same\n" : " other\n") + run.errors;
        (void)!::write(channel[1], told.data(), told.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string told;
    char buffer[512];
    for (ssize_t got = 0; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        told.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int waited = 0;
    ASSERT_EQ(::waitpid(child, &waited, 0), child);

    const std::string recording = fileText("game.rec");
    EXPECT_EQ(recording.size(), fileLimit);
    int keysWritten = 0;
    for (std::size_t at = recording.find("\ndate "); (at = recording.find('\n', at + 1)) != std::string::npos;) {
        const std::size_t end = recording.find('\n', at + 1);
        const std::string_view line =
            std::string_view(recording).substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        const bool mark = line.starts_with("check ") || line.starts_with("game ") || line == "[name]";
        keysWritten += end != std::string::npos && !mark ? 1 : 0;
    }
    EXPECT_EQ(told, "1 same\nkavelmir: the recording stopped at key " + std::to_string(keysWritten + 1) +
                        ": File too large\n");
    const std::string table = fileText("kavelmir.sco");
    EXPECT_EQ(table.size(), 920U);
    EXPECT_NE(table.find("Trader"), std::string::npos);

    const ProgramRun replayed = runWith(kKavelmir, {"--replay=game.rec", "--replay-speed=0"}, {});
    EXPECT_EQ(replayed.status, 0);
    EXPECT_TRUE(scripted::stopReason().ends_with(": the file ends inside this line, which is not played"))
        << scripted::stopReason();
}

TEST(RecordingAndReplay, ARecordingNeverOverwritesAFile) {
    const ScratchDirectory directory;
    ASSERT_TRUE(directory.ready());
    writeFile("taken.rec", "someone's notes\n");
    const ProgramRun run = runWith(kKavelmir, {"--record=taken.rec"}, {" "});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "kavelmir: cannot make the recording 'taken.rec': File exists\n");
    EXPECT_EQ(fileText("taken.rec"), "someone's notes\n");
    EXPECT_EQ(scripted::framesShown(), 0);
    EXPECT_FALSE(std::filesystem::exists("kavelmir.sco"));
}

// A recording is made and read by the same rules as the score file: a
// directory on the way that is somebody else's link (here to a directory
// only root may write to) is refused, and nothing is made where it points.
// The player's own link to a directory is followed.
TEST(RecordingAndReplay, ARecordingGoesThroughNobodyElsesLink) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to play beside another user's link";
    }
    const ScratchDirectory directory;
    ASSERT_TRUE(directory.ready());
    std::filesystem::create_directory("rootonly");
    std::filesystem::create_directory("shared");
    std::filesystem::create_symlink("../rootonly", "shared/games");
    ASSERT_EQ(::lchown("shared/games", 65534, 65534), 0);
    const std::string refusal = ": goes through somebody else's symbolic link, which the game does not follow\n";
    const ProgramRun recorded = runWith(kKavelmir, {"--record=shared/games/game.rec"}, {" "});
    EXPECT_EQ(recorded.status, 1);
    EXPECT_EQ(recorded.errors, "kavelmir: cannot make the recording 'shared/games/game.rec'" + refusal);
    EXPECT_TRUE(std::filesystem::is_empty("rootonly"));
    EXPECT_EQ(scripted::framesShown(), 0);

    writeFile("rootonly/game.rec", "recording format 1\n");
    const ProgramRun replayed = runWith(kKavelmir, {"--replay=shared/games/game.rec"}, {});
    EXPECT_EQ(replayed.status, 1);
    EXPECT_EQ(replayed.errors, "kavelmir: cannot read the recording 'shared/games/game.rec'" + refusal);

    std::filesystem::create_symlink("rootonly", "mine");
    EXPECT_NE(runWith(kKavelmir, {"--replay=mine/game.rec"}, {}).errors.find("mine/game.rec:"), std::string::npos)
        << "read through the player's own link, and found short";
}

// The recorder's table is nothing to the replay: the file, there or not,
// is neither read, made nor changed, also when the game enters the table.
TEST(RecordingAndReplay, AReplayLeavesTheHighScoreFileAlone) {
    const ScratchDirectory directory;
    ASSERT_TRUE(directory.ready());
    const WholeGameRun trader = traderGame(kKavelmirTheme, stateAfterSeeding("43200"));
    ASSERT_TRUE(trader.enteredHighScores);
    ASSERT_EQ(runWith(kKavelmir, {"--record=game.rec", "--seed=43200"}, trader.keys).status, 0);
    const std::string table = fileText("kavelmir.sco");
    ASSERT_EQ(table.size(), 920U);
    const auto written = std::filesystem::last_write_time("kavelmir.sco");
    for (const std::string_view odd : {"", "not a table"}) {
        writeFile("other.sco", odd);
        const ProgramRun replayed =
            runWith(kKavelmir, {"--replay=game.rec", "--replay-speed=0", "--score-file=other.sco"}, {});
        EXPECT_EQ(replayed.status, 0);
        EXPECT_EQ(fileText("other.sco"), odd);
        EXPECT_FALSE(std::filesystem::exists("other.sco.bad"));
    }
    // Not even looked at: a place no game could save in does not stop a replay.
    std::filesystem::create_directory("a-directory.sco");
    EXPECT_EQ(runWith(kKavelmir, {"--replay=game.rec", "--replay-speed=0", "--score-file=a-directory.sco"}, {}).status,
              0);
    const ProgramRun replayed = runWith(kKavelmir, {"--replay=game.rec", "--replay-speed=0"}, {});
    EXPECT_EQ(replayed.status, 0);
    EXPECT_EQ(fileText("kavelmir.sco"), table);
    EXPECT_EQ(std::filesystem::last_write_time("kavelmir.sco"), written);
}

// The first board of a game from a seed, whatever the clock says: the same
// as the random source seeded by hand, and fixed for two seeds.
TEST(SeedsOnTheCommandLine, StartTheGamesTheirSeedsName) {
    const struct {
        std::string seed;
        std::uint32_t state;  // the random source right after the seeding
    } cases[] = {{"0", 0x000000}, {"0.01", 0x456500}, {"43200", 0x58E500}, {"86399.99", 0x570A00}};
    for (const auto& c : cases) {
        const ScratchDirectory directory;
        ASSERT_TRUE(directory.ready());
        const ProgramRun seeded = runWith(kKavelmir, {"--seed=" + c.seed}, {" "}, {2026, 12, 24, 13, 14, 15, 16});
        const ScratchDirectory other;
        const WholeGameRun byState = traderGame(kKavelmirTheme, c.state);
        ASSERT_FALSE(seeded.frames.empty());
        ASSERT_GT(byState.frames.size(), seeded.frames.size());
        EXPECT_EQ(seeded.frames.back(), byState.frames[seeded.frames.size() - 1]) << c.seed;
    }
}

TEST(SeedsOnTheCommandLine, TwoSeedsGiveTheirOwnFirstBoards) {
    const struct {
        std::string seed;
        std::string board;
    } cases[] = {
        {"43200", paddedRow({{4, "12-01-1977"}, {66, "Space    100"}}) + "\n" +
                      paddedRow(" Malibu Dude! Want some fucking drugs ?:") + "\n" +
                      paddedRow("    A> Acid       $1,405      B> Cocaine   $25,005      C> Hashish      $485") + "\n" +
                      paddedRow("    D> Heroin     $5,545      E> Ludes         $55      F> PCP        $2,392") + "\n" +
                      paddedRow("    G> Peyote       $461      H> Speed        $108      I> Weed         $558") + "\n"},
        // This one opens with a surge, before its board.
        {"24199.19", paddedRow({{4, "12-01-1965"}, {66, "Space    100"}}) + "\n" +
                         paddedRow(" Fuckups are buying Cocaine at outrageous prices!") + "\n" + paddedRow("") + "\n" +
                         paddedRow("") + "\n" + paddedRow("") + "\n"},
    };
    for (const auto& c : cases) {
        const ScratchDirectory directory;
        ASSERT_TRUE(directory.ready());
        const ProgramRun run = runWith(kKavelmir, {"--seed=" + c.seed}, {" "});
        ASSERT_FALSE(run.frames.empty());
        EXPECT_EQ(boardRows(run.frames.back()), c.board) << c.seed;
    }
}

// Everyone who plays on one day plays the same market: the daily seed of
// the clock's date, whatever its time.
TEST(SeedsOnTheCommandLine, TheDailyGameIsTheSeedOfTheDate) {
    const struct {
        device::LocalTime morning;
        device::LocalTime evening;
        std::string seed;
    } cases[] = {
        {{2026, 12, 24, 0, 0, 0, 0}, {2026, 12, 24, 23, 59, 59, 99}, "24199.19"},
        {{2027, 1, 1, 8, 30, 0, 0}, {2027, 1, 1, 20, 0, 0, 50}, "17799.43"},
    };
    std::vector<Frame> boards;
    for (const auto& c : cases) {
        const ScratchDirectory directory;
        ASSERT_TRUE(directory.ready());
        const ProgramRun morning = runWith(kGravolta, {"--daily"}, {" "}, c.morning);
        const ProgramRun evening = runWith(kGravolta, {"--daily"}, {" "}, c.evening);
        const ProgramRun seeded = runWith(kGravolta, {"--seed=" + c.seed}, {" "}, c.evening);
        ASSERT_FALSE(morning.frames.empty());
        EXPECT_EQ(morning.frames.back(), evening.frames.back()) << c.seed;
        EXPECT_EQ(morning.frames.back(), seeded.frames.back()) << c.seed;
        boards.push_back(morning.frames.back());
    }
    EXPECT_NE(boards[0], boards[1]);
}

// Recordings kept with the tests, each with the screens its replay must reach
// after some of its lines and at its end. Every build replays them, with
// either compiler: a game depends on nothing but its seed, its date and its
// keys, so a build whose arithmetic or draws drifted shows other screens.
TEST(RecordingAndReplay, KeptRecordingsReplayToTheirKeptScreensOnEveryBuild) {
    const struct {
        std::string_view file;
        const Edition* edition;
    } kept[] = {{"kavelmir_43200", &kKavelmir}, {"gravolta_61505.37", &kGravolta}};
    const std::filesystem::path folder = KAVELMIR_RECORDINGS_DIR;
    for (const auto& recording : kept) {
        SCOPED_TRACE(std::string(recording.file));
        const std::string whole = fileText(folder / (std::string(recording.file) + ".rec"));
        ASSERT_FALSE(whole.empty());
        const ScratchDirectory directory;
        ASSERT_TRUE(directory.ready());
        std::string screens;
        for (const int cut : {50, 120, 200, 0}) {
            std::size_t end = 0;
            for (int line = 0; cut > 0 && line < cut; ++line) {
                end = whole.find('\n', end) + 1;
            }
            writeFile("replay.rec", cut > 0 ? whole.substr(0, end) : whole);
            const ProgramRun run =
                runWith(*recording.edition, {"--replay=replay.rec", "--replay-speed=0"}, {}, {2030, 3, 3, 3, 3, 3, 3});
            ASSERT_EQ(run.status, 0) << run.errors;
            ASSERT_FALSE(run.frames.empty());
            screens += cut > 0 ? "after line " + std::to_string(cut) + "\n" : std::string("at the end\n");
            for (int row = 1; row <= kScreenRows; ++row) {
                screens += rowText(run.frames.back(), row) + "\n";
            }
        }
        EXPECT_EQ(screens, fileText(folder / (std::string(recording.file) + ".screens")));
    }
}

}  // namespace

}  // namespace kavelmir

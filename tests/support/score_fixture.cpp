/*
 * Gives each high-score test a temporary current directory, and builds the entries, tables, games,
 * rows and keys that such tests compare or feed in. SetUp switches the directory once the console
 * fixture is ready, and TearDown switches back before deleting it. Work that needs reduced rights
 * or a time limit goes through runInChild, which forks, gets the answer back over a pipe and tells
 * the kinds of failure apart by the child's wait status.
 */
#include "support/score_fixture.hpp"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/high_scores/file/record.hpp"
#include "engine/state/draws.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace fs = std::filesystem;

// Lives for the whole test program: a run only points at its theme.
const Theme& scoreTestTheme() {
    // Built once, on first use; the slots not named here stay as value initialisation leaves them.
    static const Theme theme = [] {
        Theme t{};
        t.slots[static_cast<std::size_t>(Slot::anonymous_name)] = kTestAnonymous;
        t.slots[static_cast<std::size_t>(Slot::you_marker)] = kTestYouMarker;
        return t;
    }();
    return theme;
}

void ScoreDirTest::SetUp() {
    ConsoleTest::SetUp();
    // mkdtemp replaces the X's in place, so it needs this writable string, which holds the real
    // name only after the call.
    std::string pattern = (fs::temp_directory_path() / "kavelmir-scores-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory = pattern;
    startDirectory = fs::current_path().string();
    fs::current_path(directory);
}

void ScoreDirTest::TearDown() {
    // Step out first, so that the directory being deleted is not the current one.
    fs::current_path(startDirectory);
    // Tests take permissions away; give them back so that everything goes.
    std::error_code ignored;
    // The top directory comes before the walk, which could not list it without read and search
    // permission. Adding bits leaves the other permissions alone.
    fs::permissions(directory, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& item : fs::recursive_directory_iterator(directory, ignored)) {
        // fs::permissions follows links, so a link would have its target changed, perhaps outside
        // the test's directory.
        if (!item.is_symlink()) {
            fs::permissions(item.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(directory, ignored);
    ConsoleTest::TearDown();
}

std::optional<std::vector<std::uint8_t>> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // Stream buffer iterators take raw bytes and skip no white space. An empty file gives an empty
    // vector, not nullopt.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> tableBytes(const HighScoreTable& table) {
    const ScoreFileBytes bytes = encodeHighScoreTable(table);
    return {bytes.begin(), bytes.end()};
}

HighScoreEntry scoreEntry(std::string_view name, std::int32_t score, std::string_view date, bool dead) {
    HighScoreEntry entry;
    entry.name.fill(' ');
    // A name longer than the field is cut; a shorter one keeps the blanks filled in above. The
    // date below is treated the same way.
    std::copy_n(name.begin(), std::min(name.size(), entry.name.size()), entry.name.begin());
    entry.score = score;
    entry.date.fill(' ');
    std::copy_n(date.begin(), std::min(date.size(), entry.date.size()), entry.date.begin());
    entry.dead = dead ? std::int16_t{-1} : std::int16_t{0};
    return entry;
}

HighScoreTable fullTable() {
    HighScoreTable table;
    for (int k = 1; k <= kHighScoreEntries; ++k) {
        // For k = 4 this gives day "04", score 250000 - 36000 = 214000 and a dead rider; k = 20
        // gives 22000. The scores fall strictly, so the table is already in order.
        const std::string day = (k < 10 ? "0" : "") + std::to_string(k);
        table[static_cast<std::size_t>(k - 1)] = scoreEntry(
            "Rider number " + std::to_string(k), 250000 - 12000 * (k - 1), "12-" + day + "-1995", k % 4 == 0);
    }
    return table;
}

GameState endedGame(std::int32_t cash, std::int32_t bank, std::int32_t debt, std::int16_t health) {
    GameState game;
    game.cash = cash;
    game.bank = bank;
    game.debt = debt;
    game.health = health;
    game.freeSpace = 100;
    game.location = 1;
    game.day = 31;
    game.year = 1990;
    game.currentLocationName = "Home";
    return game;
}

std::string tableRow(std::string_view score, std::string_view date, std::string_view name, bool dead) {
    std::string row = paddedRow(std::string("    ") + std::string(score) + std::string(10, ' ') + std::string(date) +
                                std::string(10, ' ') + std::string(name));
    if (dead) {
        // Index 69 is column 70. The row is already padded to full width, so the position exists
        // even after a short name, and the mark overwrites whatever a long name put in columns 70
        // to 77.
        row.replace(69, 8, "(R.I.P.)");
    }
    return row;
}

std::vector<std::string> typed(std::string_view text) {
    std::vector<std::string> keys;
    for (char ch : text) {
        // One key string per byte: "Al" becomes "A", "l" and then the Enter key.
        keys.emplace_back(1, ch);
    }
    keys.emplace_back("\r");
    return keys;
}

std::optional<int> stopStatusOf(const std::function<void()>& body) {
    scripted::pushKey(Key::character('x'));  // the key that ends the stop's pause
    try {
        body();
    } catch (const ProgramStop& stop) {
        return stop.status;
    }
    return std::nullopt;
}

namespace {

struct ChildRules {
    bool withoutPrivileges = false;
    unsigned seconds = 0;  // 0: as long as it takes
};

// Differs from the child's other exit codes, 2 for an exception from body and 4 for a failed
// write, because the parent turns this one into nullopt instead of a failure text.
constexpr int kCouldNotGiveUpRoot = 3;

// `body` in a child process by `rules`; its text, a text saying how the
// child failed, or nothing when it could not give up root.
std::optional<std::string> runInChild(const std::function<std::string()>& body, ChildRules rules) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return std::nullopt;
    }
    // Every way out of the child is _exit, so it never returns into the test program and runs none
    // of the exit handlers it inherited.
    if (child == 0) {
        ::close(channel[0]);
        constexpr gid_t kNobody = 65534;
        // Groups go before the user: once setuid has given up root, the group calls would be
        // refused. A process that is not root skips all this and keeps its own user.
        if (rules.withoutPrivileges && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(kCouldNotGiveUpRoot);
        }
        ::alarm(rules.seconds);  // its default ends the child
        std::string answer;
        try {
            answer = body();
        } catch (...) {
            ::_exit(2);
        }
        const char* at = answer.data();
        std::size_t left = answer.size();
        // write may take only part of the answer, so go on from where it stopped.
        while (left > 0) {
            const ssize_t n = ::write(channel[1], at, left);
            if (n <= 0) {
                ::_exit(4);
            }
            at += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[512];
    // Read to the end before waiting: a child with an answer larger than the pipe's buffer would
    // block in write while the parent blocked in waitpid. The end is seen only because the parent
    // closed its own write end above.
    for (;;) {
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (rules.withoutPrivileges && WIFEXITED(status) && WEXITSTATUS(status) == kCouldNotGiveUpRoot) {
        return std::nullopt;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
        return "still waiting after " + std::to_string(rules.seconds) + " s";
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // This is the raw wait status, not the exit code: on Linux an exit with 2 reads as 512.
        return "the child failed with status " + std::to_string(status);
    }
    return answer;
}

}  // namespace

// Zero seconds sets no alarm, so a body that never returns holds up the test.
std::optional<std::string> runWithoutPrivileges(const std::function<std::string()>& body) {
    return runInChild(body, ChildRules{true, 0});
}

// The alarm kills the child even while it is blocked in a system call. That closes the child's
// write end, which ends the parent's read. Nothing comes back only when the pipe or the fork
// failed, hence "no child".
std::string runWithin(unsigned seconds, const std::function<std::string()>& body) {
    return runInChild(body, ChildRules{false, seconds}).value_or("no child");
}

}  // namespace kavelmir

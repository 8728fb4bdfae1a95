// Both real programs started with a table of command lines, without a
// terminal: the exit status, standard output and standard error of each, and
// nothing created where they run. Then --scores on score files of every
// kind, and while another program holds the file's lock.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kavelmir {

namespace {

namespace fs = std::filesystem;

struct Program {
    std::string_view name;
    std::string_view path;
};
constexpr Program kPrograms[] = {{"kavelmir", KAVELMIR_PROGRAM}, {"gravolta", GRAVOLTA_PROGRAM}};

struct Outcome {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Every name under a directory, to see that a run created nothing.
std::vector<std::string> listing(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& item : fs::recursive_directory_iterator(directory)) {
        names.push_back(fs::relative(item.path(), directory).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// One 46-byte record of the score file, and a file of twenty.
std::string record(std::string_view name, std::int32_t score, std::string_view date = "12-05-2026", bool dead = false) {
    std::string bytes(46, '\0');
    std::string field(name.substr(0, 30));
    field.resize(30, ' ');
    bytes.replace(0, 30, field);
    const auto value = static_cast<std::uint32_t>(score);
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[30 + i] = static_cast<char>((value >> (8 * i)) & 0xFFU);
    }
    std::string day(date.substr(0, 10));
    day.resize(10, ' ');
    bytes.replace(34, 10, day);
    bytes[44] = bytes[45] = dead ? '\xff' : '\0';
    return bytes;
}

std::string scoreFile(const std::vector<std::string>& records) {
    std::string bytes;
    for (const std::string& r : records) {
        bytes += r;
    }
    bytes.resize(920, '\0');
    return bytes;
}

// How a program is started.
struct Start {
    std::string stdoutPath;          // where standard output goes: a file of the scratch directory by default
    bool withoutPrivileges = false;  // as root, run as nobody, whom file permissions bind
};

class ProgramRuns : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kavelmir-cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        work = scratch / "work";
        fs::create_directory(work);
        // Open to a program that runs as nobody.
        fs::permissions(scratch, fs::perms::all);
        fs::permissions(work, fs::perms::all);
    }
    void TearDown() override {
        std::error_code ignored;
        for (const auto& item : fs::recursive_directory_iterator(scratch, ignored)) {
            if (!item.is_symlink()) {
                fs::permissions(item.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
            }
        }
        fs::remove_all(scratch, ignored);
    }

    // Starts `program` in the work directory with standard input from
    // /dev/null: no terminal anywhere.
    pid_t start(const Program& program, const std::vector<std::string>& arguments, const Start& how = {}) {
        const std::string out = how.stdoutPath.empty() ? (scratch / "stdout").string() : how.stdoutPath;
        const std::string err = (scratch / "stderr").string();
        std::vector<std::string> words{std::string(program.path)};
        words.insert(words.end(), arguments.begin(), arguments.end());
        const pid_t child = ::fork();
        if (child == 0) {
            const int in = ::open("/dev/null", O_RDONLY);
            const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (in < 0 || outFd < 0 || errFd < 0 || ::dup2(in, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0 ||
                ::chdir(work.c_str()) != 0) {
                ::_exit(120);
            }
            // Opened before any privileges go, so that nobody can run the
            // program even from a build tree only its owner may enter.
            const int executable = ::open(words.front().c_str(), O_RDONLY | O_CLOEXEC);
            if (executable < 0) {
                ::_exit(122);
            }
            constexpr gid_t kNobody = 65534;
            if (how.withoutPrivileges && ::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
                ::_exit(121);
            }
            std::vector<char*> argv;
            for (std::string& word : words) {
                argv.push_back(word.data());
            }
            argv.push_back(nullptr);
            ::fexecve(executable, argv.data(), environ);
            ::_exit(122);
        }
        return child;
    }

    Outcome finish(pid_t child, const Start& how = {}) {
        int status = 0;
        Outcome run;
        if (child <= 0 || ::waitpid(child, &status, 0) != child) {
            ADD_FAILURE() << "the program could not be started";
            return run;
        }
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.out = how.stdoutPath.empty() ? fileText(scratch / "stdout") : "";
        run.err = fileText(scratch / "stderr");
        return run;
    }

    Outcome run(const Program& program, const std::vector<std::string>& arguments, const Start& how = {}) {
        return finish(start(program, arguments, how), how);
    }

    fs::path scratch;
    fs::path work;  // where the programs run
};

// `text` with every "{P}" replaced by the program's name.
std::string forProgram(std::string_view text, const Program& program) {
    std::string out(text);
    for (std::size_t at = out.find("{P}"); at != std::string::npos; at = out.find("{P}", at)) {
        out.replace(at, 3, program.name);
    }
    return out;
}

constexpr std::string_view kUsage = "<usage>";     // standard output is the usage text
constexpr std::string_view kNoTerminal = "<tty>";  // standard error says a terminal is needed
constexpr std::string_view kNoScores = "no high scores yet\n";

struct CommandLine {
    std::vector<std::string> arguments;
    int status;
    std::string_view out;
    std::string_view err;
};

// A wrong command line: status 2, nothing on standard output, one line.
CommandLine wrong(std::vector<std::string> arguments, std::string_view err) {
    return {std::move(arguments), 2, "", err};
}

TEST_F(ProgramRuns, ATableOfCommandLines) {
    const std::string version = "{P} " KAVELMIR_VERSION "\n";
    // A value of any length is shown with its middle cut out.
    const std::string longSeed = "--seed=" + std::string(50'000, '1') + std::string(50'000, '2');
    const std::string longSeedError = "{P}: invalid argument '" + std::string(58, '1') + "..." + std::string(58, '2') +
                                      "' for '--seed': use seconds since midnight, 0 to 86399.99 (try '{P} --help')\n";
    // So is a recording's path, whatever the option that names it.
    const std::string longPath = std::string(150, 'a') + std::string(150, 'b');
    const std::string longPathError = "{P}: cannot read the recording '" + std::string(58, 'a') + "..." +
                                      std::string(58, 'b') + "': File name too long\n";
    const std::vector<CommandLine> table = {
        // Playing needs a terminal; none is opened, and no score file made.
        {{}, 1, "", kNoTerminal},
        {{"--score-file", "elsewhere.sco"}, 1, "", kNoTerminal},
        {{"--palette=vga"}, 1, "", kNoTerminal},
        {{"--palette", "terminal", "--score-file=s"}, 1, "", kNoTerminal},
        // Nor does a recording of a run that never started stay behind.
        {{"--seed=86399.99"}, 1, "", kNoTerminal},
        {{"--record=game.rec"}, 1, "", kNoTerminal},
        {{"--daily", "--record", "game.rec"}, 1, "", kNoTerminal},
        // A recording is read before the terminal is looked at.
        {{"--replay=none.rec"}, 1, "", "{P}: cannot read the recording 'none.rec': No such file or directory\n"},
        {{"--verify=none.rec"}, 1, "", "{P}: cannot read the recording 'none.rec': No such file or directory\n"},
        // Nothing but a regular file: a device, a FIFO or a terminal would wait.
        {{"--replay=/dev/null"}, 1, "", "{P}: cannot read the recording '/dev/null': not a regular file\n"},
        {{"--verify=/dev/zero"}, 1, "", "{P}: cannot read the recording '/dev/zero': not a regular file\n"},
        // Answers that need no terminal.
        {{"--help"}, 0, kUsage, ""},
        {{"--he"}, 0, kUsage, ""},
        {{"--version"}, 0, version, ""},
        {{"--vers"}, 0, version, ""},
        {{"--scores"}, 0, kNoScores, ""},
        {{"--scores", "--score-file", "missing/none.sco"}, 0, kNoScores, ""},
        {{"--score-file=other.sco", "--scores", "--palette", "vga"}, 0, kNoScores, ""},
        {{"--scores", "--version", "--help"}, 0, kUsage, ""},
        {{"--scores", "--version"}, 0, version, ""},
        {{"--version", "--scores"}, 0, version, ""},
        {{"--help", "--version"}, 0, kUsage, ""},
        {{"--version", "--help"}, 0, kUsage, ""},
        {{"--version", "--"}, 0, version, ""},
        // Wrong ones: one line each, nothing started.
        wrong({"--foo"}, "{P}: unrecognized option '--foo' (try '{P} --help')\n"),
        wrong({"-h"}, "{P}: unrecognized option '-h' (try '{P} --help')\n"),
        wrong({"play"}, "{P}: unexpected argument 'play' (try '{P} --help')\n"),
        wrong({"--scores", "kavelmir.sco"}, "{P}: unexpected argument 'kavelmir.sco' (try '{P} --help')\n"),
        wrong({"--", "--help"}, "{P}: unexpected argument '--help' (try '{P} --help')\n"),
        wrong({"--help", "--foo"}, "{P}: unrecognized option '--foo' (try '{P} --help')\n"),
        wrong({"--help=me"}, "{P}: option '--help' takes no argument (try '{P} --help')\n"),
        wrong({"--score-file"}, "{P}: option '--score-file' requires an argument (try '{P} --help')\n"),
        wrong({"--scores", "--score-file="}, "{P}: option '--score-file' needs a file name (try '{P} --help')\n"),
        wrong({"--palette", "cga", "--scores"},
              "{P}: invalid argument 'cga' for '--palette': use vga or terminal (try '{P} --help')\n"),
        wrong({"--s"}, "{P}: option '--s' is ambiguous (try '{P} --help')\n"),
        wrong({"--seed=86400"},
              "{P}: invalid argument '86400' for '--seed': use seconds since midnight, 0 to 86399.99 (try '{P} "
              "--help')\n"),
        wrong({longSeed}, longSeedError),
        {{"--verify=" + longPath}, 1, "", longPathError},
        {{"--replay=" + longPath}, 1, "", longPathError},
        wrong({"--daily", "--seed=1"},
              "{P}: options '--daily' and '--seed' cannot be used together (try '{P} --help')\n"),
        wrong({"--replay-speed=0"}, "{P}: option '--replay-speed' needs '--replay' (try '{P} --help')\n"),
        wrong({"--verify=g.rec", "--score-file=s"},
              "{P}: options '--verify' and '--score-file' cannot be used together (try '{P} --help')\n"),
        wrong({"--world=http://example.org", "--scores"},
              "{P}: invalid argument 'http://example.org' for '--world': plain http:// only to this machine "
              "(127.0.0.1, [::1], localhost): the player's secret would travel in the clear (try '{P} --help')\n"),
        wrong({"\x1b[2J\x1b]0;x\x07"}, "{P}: unexpected argument '\\x1b[2J\\x1b]0;x\\x07' (try '{P} --help')\n"),
    };
    for (const Program& program : kPrograms) {
        for (const CommandLine& c : table) {
            std::string line(program.name);
            for (const std::string& argument : c.arguments) {
                line += " [" + argument + "]";
            }
            SCOPED_TRACE(line);
            const Outcome result = run(program, c.arguments);
            EXPECT_EQ(result.status, c.status);
            if (c.out == kUsage) {
                EXPECT_TRUE(result.out.starts_with(forProgram("Usage: {P} [OPTION]...\n", program))) << result.out;
            } else {
                EXPECT_EQ(result.out, forProgram(c.out, program));
            }
            if (c.err == kNoTerminal) {
                EXPECT_NE(result.err.find("terminal"), std::string::npos) << result.err;
                EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
            } else {
                EXPECT_EQ(result.err, forProgram(c.err, program));
            }
            EXPECT_TRUE(fs::is_empty(work)) << "the run left files behind";
        }
    }
}

// --verify needs no terminal: the kept recordings' games as JSON Lines, and
// a recording of the other program refused in one line.
TEST_F(ProgramRuns, VerifyTellsWhatTheKeptRecordingsCameTo) {
    const fs::path kept = KAVELMIR_RECORDINGS_DIR;
    const struct {
        const Program* program;
        std::string file;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {&kPrograms[1], "gravolta_61505.37.v2.rec", 0,
         R"({"program":"gravolta","version":"1.0","rules":1,"seed":"61505.37","date":"12-05-1996","game":1,)"
         R"("days":31,"end":"days","net_worth":56980,"dead":false,"name":"Trader"})"
         "\n",
         ""},
        {&kPrograms[0], "kavelmir_43200.rec", 0,
         R"({"program":"kavelmir","version":"1.0","rules":1,"seed":"43200.00","date":"12-05-1996","game":1,)"
         R"("days":31,"end":"days","net_worth":717382,"dead":false,"name":"Trader"})"
         "\n",
         ""},
        {&kPrograms[0], "gravolta_61505.37.rec", 1, "",
         "kavelmir: " + (kept / "gravolta_61505.37.rec").string() +
             ":2: a recording of 'gravolta', not of 'kavelmir'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome result = run(*c.program, {"--verify=" + (kept / c.file).string()});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_TRUE(fs::is_empty(work)) << "the run left files behind";
    }
}

TEST_F(ProgramRuns, BothProgramsSayTheSameApartFromTheirWords) {
    std::vector<std::string> helps;
    for (const Program& program : kPrograms) {
        std::string help = run(program, {"--help"}).out;
        // Line 1 names the program; line 2 says what the game is about, in
        // the program's own words.
        const std::size_t first = help.find('\n') + 1;
        EXPECT_EQ(help.substr(0, first), forProgram("Usage: {P} [OPTION]...\n", program));
        helps.push_back(help.substr(help.find('\n', first) + 1));
    }
    ASSERT_EQ(helps.size(), 2U);
    EXPECT_EQ(helps[0], helps[1]);
    // Both keep their scores in the one file.
    EXPECT_NE(helps[0].find("./kavelmir.sco"), std::string::npos) << helps[0];
}

// A table someone else wrote: sequences that would clear the screen or set
// the window's title, line ends, an 8-bit CSI; entries not shown; deaths.
std::string hostileFile() {
    return scoreFile({
        record("\x1b[2J\x1b[H", 250000),
        record("Gone", -40),
        record(std::string("\x1b]0;owned\x07\n\r\x9b\0", 14), 90000, "\x1b[31m12-24"),
        record("Zero", 0),
        record("Dead Dan", 4500, "12-02-1990", true),
        record(std::string(24, 'L'), 3000, "12-03-1990", true),
    });
}

// What --scores prints for hostileFile, glyph by glyph.
const std::vector<std::string> kHostileListing = {
    "           $250,000          12-05-2026          \xe2\x86\x90[2J\xe2\x86\x90[H",
    "            $90,000          \xe2\x86\x90[31m12-24          "
    "\xe2\x86\x90]0;owned\xe2\x80\xa2\xe2\x97\x99\xe2\x99\xaa\xc2\xa2",
    "             $4,500          12-02-1990          Dead Dan            (R.I.P.)",
    // The name reaches past column 70: the mark follows it on its line.
    "             $3,000          12-03-1990          " + std::string(24, 'L') + " (R.I.P.)",
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

TEST_F(ProgramRuns, ScoresShowStoredNamesAsGlyphsAndChangeNothing) {
    const fs::path file = work / "kavelmir.sco";
    writeFile(file, hostileFile());
    const auto written = fs::last_write_time(file);
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        const Outcome result = run(program, {"--scores"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, joined(kHostileListing));
        for (const char byte : result.out) {
            const auto value = static_cast<unsigned char>(byte);
            EXPECT_TRUE(value >= 0x20 || byte == '\n') << "control byte " << static_cast<int>(value);
            EXPECT_NE(value, 0x7F);
        }
    }
    EXPECT_EQ(fileText(file), hostileFile());
    EXPECT_EQ(fs::last_write_time(file), written);
    EXPECT_EQ(listing(work), std::vector<std::string>{"kavelmir.sco"});
}

TEST_F(ProgramRuns, ScoresOfFilesThatHoldNoTable) {
    const std::string table = hostileFile();
    struct Case {
        std::string_view what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"one byte short", table.substr(0, 919)},
        {"one byte long", table + "x"},
        {"no score above 0", scoreFile({record("Zero", 0), record("Below", -1, "12-01-1999", true)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(work / "table.bin", c.bytes);
        for (const Program& program : kPrograms) {
            const Outcome result = run(program, {"--scores", "--score-file=table.bin"});
            EXPECT_EQ(result.status, 0) << program.name;
            EXPECT_EQ(result.out, kNoScores) << program.name;
            EXPECT_EQ(result.err, "") << program.name;
        }
        EXPECT_EQ(fileText(work / "table.bin"), c.bytes);
        EXPECT_EQ(listing(work), std::vector<std::string>{"table.bin"});
    }
}

TEST_F(ProgramRuns, ScoresThatCannotBeReadOrWrittenEndWithStatusOne) {
    fs::create_directory(work / "kavelmir.sco");
    writeFile(scratch / "locked.sco", hostileFile());
    fs::permissions(scratch / "locked.sco", fs::perms::none);
    writeFile(work / "table.bin", hostileFile());
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        const Outcome directory = run(program, {"--scores"});
        EXPECT_EQ(directory.status, 1);
        EXPECT_EQ(directory.out, "");
        EXPECT_EQ(directory.err, forProgram("{P}: kavelmir.sco: Is a directory\n", program));

        const std::string locked = (scratch / "locked.sco").string();
        const Outcome unreadable =
            run(program, {"--scores", "--score-file", locked}, {.stdoutPath = {}, .withoutPrivileges = true});
        if (unreadable.status == 121) {
            GTEST_SKIP() << "cannot give up root";
        }
        EXPECT_EQ(unreadable.status, 1);
        EXPECT_EQ(unreadable.out, "");
        EXPECT_EQ(unreadable.err, forProgram("{P}: " + locked + ": Permission denied\n", program));

        // The answer itself cannot be written: an error, not a silent success.
        const Start full{.stdoutPath = "/dev/full", .withoutPrivileges = false};
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"--scores", "--score-file=table.bin"}, {"--help"}, {"--version"}}) {
            const Outcome result = finish(start(program, arguments, full), full);
            EXPECT_EQ(result.status, 1) << arguments[0];
            EXPECT_EQ(result.err, forProgram("{P}: write error: No space left on device\n", program));
        }
    }
}

// The kernel lists a process that waits for a lock as a blocked waiter.
bool waitsForALock(pid_t child) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        const std::vector<std::string> fields{std::istream_iterator<std::string>(words), {}};
        if (fields.size() > 5 && fields[1] == "->" && fields[5] == std::to_string(child)) {
            return true;
        }
    }
    return false;
}

TEST_F(ProgramRuns, ScoresWaitForAProgramThatIsSaving) {
    if (!fs::exists("/proc/locks")) {
        GTEST_SKIP() << "no /proc/locks to watch the wait";
    }
    const fs::path file = work / "kavelmir.sco";
    writeFile(file, scoreFile({record("Before", 10)}));
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        // Held the way a saving program holds it; not passed on to the child,
        // which would then share the lock.
        const int other = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX), 0);
        const pid_t child = start(program, {"--scores"});
        bool waiting = false;
        bool finished = false;
        for (int attempt = 0; attempt < 20000 && !waiting && !finished; ++attempt) {
            waiting = waitsForALock(child);
            siginfo_t info{};
            // Only looked at: finish() collects the child.
            finished = !waiting && ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                       info.si_pid == child;
            ::usleep(500);
        }
        EXPECT_TRUE(waiting) << (finished ? "--scores finished without waiting" : "--scores was not seen waiting");
        const std::string saved = scoreFile({record("Saved meanwhile", 20), record("Before", 10)});
        EXPECT_EQ(::pwrite(other, saved.data(), saved.size(), 0), static_cast<ssize_t>(saved.size()));
        ::close(other);
        const Outcome result = finish(child);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out,
                  "                $20          12-05-2026          Saved meanwhile\n"
                  "                $10          12-05-2026          Before\n");
        writeFile(file, scoreFile({record("Before", 10)}));
    }
}

// Another program (flock -x, as a script would lock the file) holds the file
// while --scores looks: after about a second it says on standard error that
// it waits, it goes on waiting, and once the lock goes it prints the table,
// and only the table.
TEST_F(ProgramRuns, ScoresUnderAHeldLockSayThatTheyWaitThenPrintTheTable) {
    if (std::system("flock -V >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "flock (util-linux) is missing";
    }
    const fs::path file = work / "kavelmir.sco";
    const fs::path release = scratch / "release";
    writeFile(file, scoreFile({record("Before", 10)}));
    ASSERT_EQ(::mkfifo(release.c_str(), 0600), 0);
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        const pid_t holder = ::fork();
        if (holder == 0) {
            const std::string wait = "cat '" + release.string() + "' >/dev/null";
            ::execlp("flock", "flock", "-x", file.c_str(), "-c", wait.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(holder, 0);
        // Held once a lock of our own cannot be had.
        const int probe = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(probe, 0);
        bool held = false;
        for (int attempt = 0; attempt < 500 && !held; ++attempt) {
            held = ::flock(probe, LOCK_SH | LOCK_NB) != 0;
            if (!held) {
                ::flock(probe, LOCK_UN);
                ::usleep(10000);
            }
        }
        ::close(probe);
        ASSERT_TRUE(held) << "flock never held the file";

        const auto started = std::chrono::steady_clock::now();
        const pid_t child = start(program, {"--scores"});
        const std::string waiting =
            forProgram("{P}: waiting for kavelmir.sco, which another program is using...\n", program);
        std::string err;
        while (err != waiting && std::chrono::steady_clock::now() - started < std::chrono::seconds(2)) {
            ::usleep(20000);
            err = fileText(scratch / "stderr");
        }
        const auto saidAfter = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(err, waiting) << "within 2 s";
        EXPECT_GE(saidAfter, std::chrono::milliseconds(700)) << "said before it had waited about a second";
        ::usleep(300000);
        siginfo_t info{};
        const bool ended =
            ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
        EXPECT_FALSE(ended) << "--scores ended while the file was still held";
        EXPECT_EQ(fileText(scratch / "stdout"), "") << "nothing printed while it waits";

        std::ofstream(release) << "go\n";  // the holder's cat ends, and flock lets go
        int holderStatus = 0;
        EXPECT_EQ(::waitpid(holder, &holderStatus, 0), holder);
        const Outcome result = finish(child);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "                $10          12-05-2026          Before\n");
        EXPECT_EQ(result.err, waiting);
    }
}

}  // namespace

}  // namespace kavelmir

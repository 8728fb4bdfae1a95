// Whatever stands at the score file's path, at the start of the program and
// when a game saves: the game writes only into a file its player would
// expect to be written, never through somebody else's link, never into a
// FIFO, a device or a huge file, and says why by name; the start says so
// before the first game, and the stop's text points to --score-file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/high_scores/table.hpp"
#include "engine/main_loop.hpp"
#include "support/score_fixture.hpp"
#include "support/screen_text.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
const std::string kFile = kHighScoreFileName;
const std::string kHint = " (--score-file=PATH keeps the high scores elsewhere)";
const std::string kLongName = std::string(4000, 'a');

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

const std::vector<std::uint8_t>& secretText() {
    static const std::vector<std::uint8_t> text = bytesOf("root:only the owner may read this line\n");
    return text;
}

// What stands at the path before the start or the save.
void aTable() { writeFileBytes(kFile, tableBytes(fullTable())); }

void ownLinkToATable() {
    fs::create_directory("elsewhere");
    writeFileBytes("elsewhere/table.sco", tableBytes(fullTable()));
    fs::create_symlink("elsewhere/table.sco", kFile);
}

void ownLinkToNothingYet() {
    fs::create_directory("elsewhere");
    fs::create_symlink("elsewhere/new.sco", kFile);
}

// A file only its owner may read, and a link to it that somebody else put
// in the directory, as a member of a shared directory's group could.
void somebodysLinkTo(const std::string& target) {
    fs::create_symlink(target, kFile);
    ASSERT_EQ(::lchown(kFile.c_str(), kNobody, kNobody), 0);
}

void somebodysLinkToAFile() {
    writeFileBytes("secret.txt", secretText());
    ASSERT_EQ(::chmod("secret.txt", 0640), 0);
    somebodysLinkTo("secret.txt");
}

void somebodysLinkToNothing() { somebodysLinkTo("planted.txt"); }

void aHardLink() {
    writeFileBytes("shared.sco", tableBytes(fullTable()));
    fs::create_hard_link("shared.sco", kFile);
}

// A sticky directory everybody may write to, as a shared one is, where
// another user has made kavelmir.sco a second name of a file: theirs, or the
// player's own (which that user could not even read). Root makes the link
// here; the file system shows it the same whoever made it.
void aHardLinkInASharedDirectoryTo(const std::string& target, uid_t owner) {
    ASSERT_EQ(::chmod(".", 01777), 0);
    writeFileBytes(target, tableBytes(fullTable()));
    ASSERT_EQ(::chown(target.c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    fs::create_hard_link(target, kFile);
}

void aSharedHardLinkToAnotherUsersFile() { aHardLinkInASharedDirectoryTo("theirs.sco", kNobody); }
void aSharedHardLinkToThePlayersFile() { aHardLinkInASharedDirectoryTo("mine.sco", ::geteuid()); }

// Directories on the way: somebody else's link to a directory only root may
// write to, the player's own link to a directory, and root's link (as the
// system's own /var/run) for a player who is not root.
void somebodysDirectoryLink() {
    fs::create_directory("rootonly");
    ASSERT_EQ(::chmod("rootonly", 0700), 0);
    fs::create_directory("shared");
    fs::create_symlink("../rootonly", "shared/tables");
    ASSERT_EQ(::lchown("shared/tables", kNobody, kNobody), 0);
}

void ownDirectoryLink() {
    fs::create_directory("elsewhere");
    writeFileBytes("elsewhere/" + kFile, tableBytes(fullTable()));
    fs::create_symlink("elsewhere", "mine");
}

void rootsDirectoryLink() {
    fs::create_directory("elsewhere");
    ASSERT_EQ(::chmod("elsewhere", 0777), 0);
    fs::create_symlink("elsewhere", "system");
}

// kavelmir.sco -> link1 -> ... -> the table: `count` of the player's own links.
void aChainOfLinks(int count) {
    writeFileBytes("table.sco", tableBytes(fullTable()));
    for (int link = count; link >= 1; --link) {
        const std::string target = link == count ? "table.sco" : "link" + std::to_string(link + 1);
        fs::create_symlink(target, link == 1 ? kFile : "link" + std::to_string(link));
    }
}
void aChainOf40Links() { aChainOfLinks(40); }
void aChainOf41Links() { aChainOfLinks(41); }

void aFifo() { ASSERT_EQ(::mkfifo(kFile.c_str(), 0666), 0); }

void aDirectory() { fs::create_directory(kFile); }

void ownLinkToADevice() { fs::create_symlink("/dev/full", kFile); }

void aSparseFileOf4GiB() {
    writeFileBytes(kFile, {});
    fs::resize_file(kFile, std::uintmax_t{4} << 30U);
}

void aReadOnlyTable() {
    aTable();
    ASSERT_EQ(::chmod(kFile.c_str(), 0444), 0);
}

// Somebody's notes of another length, in a shared directory whose group
// every new file there takes (mode 2775): the copy kept aside must still be
// the player's alone.
const std::vector<std::uint8_t>& notes() {
    static const std::vector<std::uint8_t> text = bytesOf("notes of another length\n");
    return text;
}

void notesInASetgidDirectory() {
    ASSERT_EQ(::chown(".", static_cast<uid_t>(-1), kNobody), 0);
    ASSERT_EQ(::chmod(".", 02775), 0);
    writeFileBytes(kFile, notes());
    ASSERT_EQ(::chmod(kFile.c_str(), 0664), 0);
}

// The largest file kept aside, and one byte more.
const std::vector<std::uint8_t>& oneMiB() {
    static const std::vector<std::uint8_t> bytes(std::size_t{1} << 20U, 'x');
    return bytes;
}

void aFileOf1MiB() { writeFileBytes(kFile, oneMiB()); }

void aFileOf1MiBAndAByte() {
    std::vector<std::uint8_t> bytes = oneMiB();
    bytes.push_back('x');
    writeFileBytes(kFile, bytes);
}

// The installed game started in a directory the player may not write to.
void nothingInADirectoryOfOthers() { ASSERT_EQ(::chmod(".", 0555), 0); }

// Nothing to plant: the case names the file by kLongName (pathOf).
void aNameTooLongForTheSystem() {}

enum class Player {
    runner,             // whoever runs the tests
    root,               // root, playing beside another user's files
    withoutPrivileges,  // nobody, or the runner when not root: permissions bite
};

struct AtPath {
    const char* what;
    void (*plant)();
    Player player;
    std::string startStop;               // the stop's reason at the start; "" when the game starts
    std::string saveStop;                // the stop's reason at the save; "" when it saves
    std::string savedIn;                 // where the saved table is
    bool tableWasThere;                  // the saved table merges the planted fullTable()
    std::string keptAs;                  // where the old bytes were kept; "" for no copy
    std::vector<std::string> untouched;  // as they were, after the start and after the save
    std::vector<std::string> absent;     // still missing after the start and the save
    std::string path = kFile;            // the path the game is given
};

// The stops' texts, with the option that names another place where one helps.
const std::string kNotOurs = "kavelmir.sco: is somebody else's symbolic link, which the game does not follow" + kHint;
const std::string kNotRegular = "kavelmir.sco: is not a regular file" + kHint;
const std::string kTooLarge = "kavelmir.sco: is 4294967296 bytes long, too large to be a score table" + kHint;
const std::string kJustTooLarge = "kavelmir.sco: is 1048577 bytes long, too large to be a score table" + kHint;
const std::string kThroughTheirLink =
    "shared/tables/kavelmir.sco: goes through somebody else's symbolic link, "
    "which the game does not follow" +
    kHint;
const std::string kSharedHardLink =
    "kavelmir.sco: is a hard link in a directory others may write to, "
    "which the game does not write through" +
    kHint;
const std::string kTooManyLinks = "kavelmir.sco: Too many levels of symbolic links";
const std::string kTooLong = std::string(58, 'a') + "..." + std::string(58, 'a') + ": File name too long" + kHint;

std::vector<AtPath> whatCanBeThere() {
    const std::string kept = kFile + ".bad";
    const std::string noSpace = "kavelmir.sco: No space left on device" + kHint;
    const std::string readOnly = "kavelmir.sco: is read-only" + kHint;
    const std::string denied = "kavelmir.sco: Permission denied" + kHint;
    const std::string directory = "kavelmir.sco: Is a directory";
    // Each case: what stands there, what plants it, who plays; the stop's text
    // at the start and at the save ("" for none); where the saved table is,
    // and whether it merges the planted fullTable(); where the old bytes are
    // kept; what stays as it was; what is never made.
    // clang-format off
    return {
        {"a regular file",                          aTable,                  Player::runner,
         "",          "",          kFile,                 true,  "",   {},                     {kept}},
        {"the player's own link to a table elsewhere", ownLinkToATable,      Player::runner,
         "",          "",          "elsewhere/table.sco", true,  "",   {},                     {kept}},
        {"the player's own link to nothing yet",    ownLinkToNothingYet,     Player::runner,
         "",          "",          "elsewhere/new.sco",   false, "",   {},                     {kept}},
        {"another user's link to a file",           somebodysLinkToAFile,    Player::root,
         kNotOurs,    kNotOurs,    "",                    false, "",   {"secret.txt", kFile},  {kept}},
        {"another user's link to nothing",          somebodysLinkToNothing,  Player::root,
         kNotOurs,    kNotOurs,    "",                    false, "",   {kFile},                {"planted.txt", kept}},
        {"the player's own file with two links, in the player's private directory", aHardLink, Player::runner,
         "",          "",          "shared.sco",          true,  "",   {},                     {kept}},
        {"a second link in a shared directory to another user's file", aSharedHardLinkToAnotherUsersFile, Player::root,
         kSharedHardLink, kSharedHardLink, "",            false, "",   {"theirs.sco"},         {kept}},
        {"a second link in a shared directory to the player's file", aSharedHardLinkToThePlayersFile, Player::root,
         kSharedHardLink, kSharedHardLink, "",            false, "",   {"mine.sco"},           {kept}},
        {"another user's link as a directory on the way", somebodysDirectoryLink, Player::root,
         kThroughTheirLink, kThroughTheirLink, "",        false, "",   {"rootonly"},           {"rootonly/" + kFile},
         "shared/tables/" + kFile},
        {"the player's own link as a directory on the way", ownDirectoryLink, Player::runner,
         "",          "",          "elsewhere/" + kFile,  true,  "",   {},                     {},
         "mine/" + kFile},
        {"root's link as a directory on the way, for another player", rootsDirectoryLink, Player::withoutPrivileges,
         "",          "",          "elsewhere/" + kFile,  false, "",   {},                     {},
         "system/" + kFile},
        {"a chain of 40 of the player's own links", aChainOf40Links, Player::runner,
         "",          "",          "table.sco",           true,  "",   {},                     {kept}},
        {"a chain of 41 of the player's own links", aChainOf41Links, Player::runner,
         kTooManyLinks, kTooManyLinks, "",                false, "",   {"table.sco"},          {kept}},
        {"a FIFO",                                  aFifo,                   Player::runner,
         kNotRegular, kNotRegular, "",                    false, "",   {kFile},                {kept}},
        {"a directory",                             aDirectory,              Player::runner,
         directory,   directory,   "",                    false, "",   {},                     {kept}},
        {"a device, through the player's own link", ownLinkToADevice,        Player::runner,
         kNotRegular, noSpace,     "",                    false, "",   {kFile},                {kept}},
        {"a sparse file of 4 GiB",                  aSparseFileOf4GiB,       Player::runner,
         kTooLarge,   kTooLarge,   "",                    false, "",   {kFile},                {kept}},
        {"a read-only file",                        aReadOnlyTable,          Player::withoutPrivileges,
         readOnly,    denied,      "",                    false, "",   {kFile},                {kept}},
        {"another length in a setgid directory",    notesInASetgidDirectory, Player::root,
         "",          "",          kFile,                 false, kept, {},                     {kept + ".1"}},
        {"a file of 1 MiB",                         aFileOf1MiB,             Player::runner,
         "",          "",          kFile,                 false, kept, {},                     {kept + ".1"}},
        {"a file of 1 MiB and a byte",              aFileOf1MiBAndAByte,     Player::runner,
         kJustTooLarge, kJustTooLarge, "",                false, "",   {kFile},                {kept}},
        {"nothing, in a directory the player may not write to", nothingInADirectoryOfOthers, Player::withoutPrivileges,
         denied,      denied,      "",                    false, "",   {},                     {kFile, kept}},
        {"a name too long for the system",          aNameTooLongForTheSystem, Player::runner,
         kTooLong,    kTooLong,    "",                    false, "",   {},                     {}},
    };
    // clang-format on
}

// A file as the checks compare it: what it is, its size and its bytes (the
// first 64 kB), its time of change, and for a link where it points.
std::string fingerprint(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return "missing";
    }
    std::string print = std::to_string(status.st_mode) + " " + std::to_string(status.st_size) + " " +
                        std::to_string(status.st_blocks) + " " + std::to_string(status.st_mtim.tv_sec) + "." +
                        std::to_string(status.st_mtim.tv_nsec);
    if (S_ISLNK(status.st_mode)) {
        print += " -> " + fs::read_symlink(path).string();
    } else if (S_ISREG(status.st_mode) && status.st_size <= 65536) {
        const auto bytes = fileBytes(path);
        print += " " + (bytes ? std::string(bytes->begin(), bytes->end()) : std::string("unreadable"));
    }
    return print;
}

// How one step ended: "starts", "saves" or "stops", then the reason noted
// for standard error, then the whole screen as one text.
std::string pathOf(const AtPath& c) { return c.plant == aNameTooLongForTheSystem ? kLongName : c.path; }

std::string reportOf(const std::string& outcome) {
    std::string report = outcome + "\n" + scripted::stopReason() + "\n";
    for (int row = 1; row <= 25; ++row) {
        report += screenRow(row);
    }
    return report;
}

// The program's start, as far as the first game: the introduction waits for
// a key nobody typed.
std::string theStart(const std::string& path) {
    scripted::pushKey(Key::character('x'));  // for the stop's pause
    try {
        const int status = runProgram(kKavelmirTheme, RunSettings{{}, path, 0x123400});
        return reportOf("stops with status " + std::to_string(status));
    } catch (const scripted::KeysExhausted&) {
        return reportOf("starts");
    }
}

// A game that beats every planted table ends and saves.
std::string theSave(const std::string& path) {
    scripted::pushKeys(typed("Bo"));
    RunContext saving(scoreTestTheme(), path);
    saving.game = endedGame(300000, 0, 0);
    const std::optional<int> status = stopStatusOf([&] { finishGame(saving); });
    return reportOf(status ? "stops with status " + std::to_string(*status) : std::string("saves"));
}

class WhatIsThere : public ScoreDirTest {
protected:
    // Plants what the case puts at the path, then runs `step` as the case's
    // player; checks what the screen and standard error say, and that the
    // files the case names are as they were. Returns the outcome's line.
    std::string tryAt(const AtPath& c, const std::function<std::string()>& step, const std::string& stop,
                      std::vector<std::string> untouched) {
        for (const auto& item : fs::directory_iterator(directory)) {
            fs::remove_all(item.path());
        }
        EXPECT_EQ(::chmod(directory.c_str(), c.player == Player::withoutPrivileges ? 0777 : 0700), 0);
        c.plant();
        untouched.insert(untouched.end(), c.untouched.begin(), c.untouched.end());
        std::vector<std::string> before;
        for (const std::string& path : untouched) {
            before.push_back(fingerprint(path));
        }
        closeConsole();
        scripted::reset();
        openConsole({}, kStopPrompt);
        std::optional<std::string> report;
        if (c.player == Player::withoutPrivileges) {
            report = runWithoutPrivileges(step);
        } else {
            report = step();
        }
        if (!report) {
            return "cannot give up root";
        }
        const std::string outcome = report->substr(0, report->find('\n'));
        const std::string rest = report->substr(report->find('\n') + 1);
        const std::string noted = rest.substr(0, rest.find('\n'));
        const std::string screen = rest.substr(rest.find('\n') + 1);
        if (stop.empty()) {
            EXPECT_EQ(noted, "") << "nothing for standard error";
        } else {
            EXPECT_EQ(noted, stop) << "standard error";
            EXPECT_NE(screen.find(stop), std::string::npos) << "on the screen:\n" << screen;
            EXPECT_NE(screen.find("Hit any key to return to system"), std::string::npos) << screen;
        }
        for (std::size_t i = 0; i < untouched.size(); ++i) {
            EXPECT_EQ(fingerprint(untouched[i]), before[i]) << untouched[i] << " changed";
        }
        for (const std::string& path : c.absent) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path << " appeared";
        }
        return outcome;
    }
};

bool mustSkip(const AtPath& c) {
    if (c.player == Player::root && ::geteuid() != 0) {
        std::cout << "[  SKIPPED ] " << c.what << ": needs root, to play beside another user's files\n";
        return true;
    }
    return false;
}

TEST_F(WhatIsThere, TheStartPlaysOnlyWithAFileASaveCanWrite) {
    for (const AtPath& c : whatCanBeThere()) {
        SCOPED_TRACE(c.what);
        if (mustSkip(c)) {
            continue;
        }
        // The start reads and changes nothing; only a missing file is made, empty.
        const bool missing = c.plant == ownLinkToNothingYet || c.plant == rootsDirectoryLink;
        const std::string outcome = tryAt(
            c, [&c] { return theStart(pathOf(c)); }, c.startStop,
            missing || c.savedIn.empty() ? std::vector<std::string>{} : std::vector{c.savedIn});
        if (outcome == "cannot give up root") {
            std::cout << "[  SKIPPED ] " << c.what << ": cannot give up root\n";
            continue;
        }
        EXPECT_EQ(outcome, c.startStop.empty() ? "starts" : "stops with status 1");
        if (missing) {
            EXPECT_EQ(fileBytes(c.savedIn), std::vector<std::uint8_t>{}) << "made where the player's link points";
        }
        EXPECT_FALSE(fs::exists(kFile + ".bad")) << "the start keeps nothing aside";
    }
}

TEST_F(WhatIsThere, ASaveWritesOnlyWhereThePlayerWouldExpect) {
    for (const AtPath& c : whatCanBeThere()) {
        SCOPED_TRACE(c.what);
        if (mustSkip(c)) {
            continue;
        }
        const std::string outcome = tryAt(c, [&c] { return theSave(pathOf(c)); }, c.saveStop, {});
        if (outcome == "cannot give up root") {
            std::cout << "[  SKIPPED ] " << c.what << ": cannot give up root\n";
            continue;
        }
        EXPECT_EQ(outcome, c.saveStop.empty() ? "saves" : "stops with status 1");
        if (!c.savedIn.empty()) {
            HighScoreTable expected = c.tableWasThere ? fullTable() : HighScoreTable{};
            insertHighScore(expected, 1, scoreEntry("Bo", 300000, "12-05-1996"));
            EXPECT_EQ(fileBytes(c.savedIn), tableBytes(expected)) << "the table, in " << c.savedIn;
        }
        if (!c.keptAs.empty()) {
            struct stat copy {};
            ASSERT_EQ(::lstat(c.keptAs.c_str(), &copy), 0) << c.keptAs;
            EXPECT_TRUE(S_ISREG(copy.st_mode));
            EXPECT_EQ(copy.st_mode & 07777, 0600U) << "the copy is the player's alone";
            EXPECT_EQ(copy.st_gid, ::getegid()) << "in the player's own group, not the directory's";
            EXPECT_EQ(fileBytes(c.keptAs), c.plant == aFileOf1MiB ? oneMiB() : notes()) << "the old bytes, whole";
        }
    }
}

// The kernel's own files pass for writable regular files of 0 bytes, but a
// table written there would change the system (the host's name): the start
// refuses them by their file system and changes nothing. Only the start is
// tried, so that nothing is ever written there even if the check failed.
TEST_F(WhatIsThere, KernelFilesAreRefusedAtTheStart) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, who may write the kernel's settings";
    }
    struct KernelFile {
        std::string path;
        std::string system;
    };
    for (const KernelFile& c : {KernelFile{"/proc/sys/kernel/hostname", "proc"},
                                KernelFile{"/sys/kernel/mm/transparent_hugepage/enabled", "sysfs"}}) {
        SCOPED_TRACE(c.path);
        if (!fs::exists(c.path)) {
            std::cout << "[  SKIPPED ] " << c.path << ": not on this system\n";
            continue;
        }
        const std::string before = fingerprint(c.path);
        closeConsole();
        scripted::reset();
        openConsole({}, kStopPrompt);
        const std::string report = theStart(c.path);
        const std::string stop =
            c.path + ": is on the kernel's " + c.system + " file system, not a file the game may use" + kHint;
        EXPECT_EQ(report.substr(0, report.find('\n')), "stops with status 1");
        EXPECT_NE(report.find("\n" + stop + "\n"), std::string::npos) << report;
        EXPECT_EQ(fingerprint(c.path), before);
    }
}

// A FIFO in the file's place is refused at once, at the start and at the
// save: the game never waits for somebody to open its other end.
TEST_F(WhatIsThere, AFifoNeverHoldsTheGameUp) {
    aFifo();
    const std::string stop = "\n" + kNotRegular + "\n";
    for (const auto& step : {std::function<std::string()>([] { return theStart(kFile); }),
                             std::function<std::string()>([] { return theSave(kFile); })}) {
        const std::string report = runWithin(2, [&step] {
            closeConsole();
            scripted::reset();
            openConsole({}, kStopPrompt);
            return step();
        });
        EXPECT_EQ(report.substr(0, report.find('\n')), "stops with status 1");
        EXPECT_NE(report.find(stop), std::string::npos) << report;
    }
}

}  // namespace

}  // namespace kavelmir

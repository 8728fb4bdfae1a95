// Recordings: the header and key lines as written, what a damaged file is
// told as, a file cut after any line, and the writer's file on disk.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/key.hpp"
#include "console/key_names.hpp"
#include "console/key_tape.hpp"
#include "console/recorded_step.hpp"
#include "console/scripted/controls.hpp"
#include "engine/recording/recording.hpp"
#include "engine/recording/recording_writer.hpp"

namespace kavelmir {

namespace {

// The seed counts hundredths of a second: 2419919 is written as 24199.19.
const RecordingHeader kHeader{2, "kavelmir", "1.0", 1, Seed{2419919}, "12-24-2026"};

constexpr std::string_view kHeaderText =
    "recording format 2\n"
    "program kavelmir 1.0\n"
    "rules 1\n"
    "seed 24199.19\n"
    "date 12-24-2026\n";

// Recordings made before the rules line and the marks still replay.
constexpr std::string_view kFirstFormatHeader =
    "recording format 1\n"
    "program kavelmir 1.0\n"
    "seed 24199.19\n"
    "date 12-24-2026\n";

// A mix of named keys, letters in both cases, a digit, a function key and an arrow. kKeyLines must
// list the same keys in the same order, and the cut test counts on Backspace being the fifth.
const std::vector<Key> kKeys{keys::space,         Key::character('B'), Key::character('a'),
                             Key::character('2'), keys::backspace,     keys::enter,
                             keys::esc,           keys::function(1),   keys::up};

constexpr std::string_view kKeyLines = "Space\nB\na\n2\nBackspace\nEnter\nEsc\nF1\nUp\n";

// The steps as a replay's tape hands them over.
std::vector<RecordedStep> stepsOf(const Recording& recording) {
    KeyTape tape;
    tape.play(replayOf(recording, "r.txt"));
    std::vector<RecordedStep> steps;
    // nextStep only looks at the step at the front, and takeStep moves past it. Without that call
    // the loop would see the same step again and never end.
    for (std::optional<RecordedStep> step = tape.nextStep(); step; step = tape.nextStep()) {
        steps.push_back(*step);
        tape.takeStep();
    }
    return steps;
}

// Takes the key of every step without looking at its kind, so use it for recordings that hold no
// marks.
std::vector<Key> keysOf(const Recording& recording) {
    std::vector<Key> keys;
    for (const RecordedStep& step : stepsOf(recording)) {
        keys.push_back(step.key);
    }
    return keys;
}

std::string fileText(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are, line ends included. A file that can't be opened
    // reads as an empty string, so a comparison with the expected text fails rather than crashes.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(Recording, HeaderAndKeysAreWrittenAsTheFormatSays) {
    EXPECT_EQ(recordingHeaderText(kHeader), kHeaderText);
    std::string lines;
    for (const Key key : kKeys) {
        lines += recordedStepLine(RecordedStep::ofKey(key)) + "\n";
    }
    EXPECT_EQ(lines, kKeyLines);
    // A game mark writes its number in decimal, a check mark writes its value in hexadecimal, and
    // the name mark has no value.
    EXPECT_EQ(recordedStepLine(RecordedStep::ofMark(RecordedStep::Kind::game, 12)), "game 12");
    EXPECT_EQ(recordedStepLine(RecordedStep::ofMark(RecordedStep::Kind::check, 0xfedcba9876543210ULL)),
              "check fedcba9876543210");
    // The value is padded to 16 lower-case digits: 0x1f gets 14 zeros in front. The reader refuses
    // a shorter one, as the table of damaged files shows.
    EXPECT_EQ(recordedStepLine(RecordedStep::ofMark(RecordedStep::Kind::check, 0x1fULL)), "check 000000000000001f");
    EXPECT_EQ(recordedStepLine(RecordedStep::ofMark(RecordedStep::Kind::nameEntry)), "[name]");
}

TEST(Recording, AWrittenRecordingReadsBackWithItsLines) {
    const std::string text =
        std::string(kHeaderText) + "game 1\nSpace\ncheck 00000000deadbeef\n[name]\nJ\no\nEnter\ngame 2\n";
    const ParsedRecording parsed = parseRecording(text, "kavelmir", "r.txt");
    // Fatal on purpose: the next line dereferences the optional, which is empty when parsing
    // failed.
    ASSERT_TRUE(parsed.recording) << parsed.error;
    const Recording& recording = *parsed.recording;
    EXPECT_EQ(recording.header.format, 2);
    EXPECT_EQ(recording.header.program, "kavelmir");
    EXPECT_EQ(recording.header.version, "1.0");
    EXPECT_EQ(recording.header.rules, 1);
    EXPECT_EQ(recording.header.seed, kHeader.seed);
    EXPECT_EQ(recording.header.date, "12-24-2026");
    const std::vector<RecordedStep> steps = stepsOf(recording);
    using Kind = RecordedStep::Kind;
    const std::vector<Kind> kinds{Kind::game, Kind::key, Kind::check, Kind::nameEntry,
                                  Kind::key,  Kind::key, Kind::key,   Kind::game};
    ASSERT_EQ(steps.size(), kinds.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].line, static_cast<int>(i) + 6);
        EXPECT_EQ(steps[i].kind, kinds[i]) << i;
    }
    EXPECT_EQ(steps[0].value, 1U);
    EXPECT_EQ(steps[2].value, 0xdeadbeefU);
    // The letters typed for a name are ordinary key steps after the name mark, not part of the
    // mark.
    EXPECT_EQ(steps[4].key, Key::character('J'));
    EXPECT_EQ(steps[7].value, 2U);

    // The first format has keys and name marks only, and counts as rules 1.
    const ParsedRecording first = parseRecording(std::string(kFirstFormatHeader) + "Space\n[name]\nJ\n", "", "r.txt");
    ASSERT_TRUE(first.recording) << first.error;
    EXPECT_EQ(first.recording->header.format, 1);
    EXPECT_EQ(first.recording->header.rules, 1);
    EXPECT_EQ(stepsOf(*first.recording).size(), 3U);
    // The first format knows no check marks, so the line is looked up as a key name and refused as
    // one. In the second format a malformed check line is called damaged instead.
    EXPECT_EQ(parseRecording(std::string(kFirstFormatHeader) + "check 00000000deadbeef\n", "", "r.txt").error,
              "r.txt:5: unknown key name 'check 00000000deadbeef'");
}

// A recording that stops anywhere (a crash, Ctrl+C, a cut copy) plays up to
// where it stops: every cut after a whole key line is a good recording of
// the keys before it. A cut inside a line (a full disk) leaves that line
// out, whatever it would have become, and says the file was cut.
TEST(Recording, ARecordingCutAnywhereHoldsTheWholeLinesBeforeTheCut) {
    const std::string text = std::string(kHeaderText) + std::string(kKeyLines);
    // Starts right behind the header, so the first round covers a recording with no keys at all,
    // which is still a good one.
    std::size_t cut = kHeaderText.size();
    // The first `count` of kKeys, that is, what should be left after a cut behind that many whole
    // lines.
    const auto before = [](std::size_t count) {
        return std::vector<Key>(kKeys.begin(), kKeys.begin() + static_cast<std::ptrdiff_t>(count));
    };
    for (std::size_t taken = 0; taken <= kKeys.size(); ++taken) {
        const ParsedRecording whole = parseRecording(text.substr(0, cut), "kavelmir", "r.txt");
        ASSERT_TRUE(whole.recording) << whole.error << " cut at " << cut;
        EXPECT_FALSE(whole.recording->cut);
        EXPECT_EQ(keysOf(*whole.recording), before(taken)) << "cut at " << cut;
        // Dropping the last newline makes the last line incomplete even when its name is all
        // there: "Space\nB" holds only Space, since nothing shows that the B was the whole line.
        // With no key taken, the cut would fall inside the header, so that round is left out.
        if (taken > 0) {
            const ParsedRecording inside = parseRecording(text.substr(0, cut - 1), "kavelmir", "r.txt");
            ASSERT_TRUE(inside.recording) << inside.error << " cut at " << cut - 1;
            EXPECT_TRUE(inside.recording->cut);
            EXPECT_EQ(keysOf(*inside.recording), before(taken - 1)) << "cut at " << cut - 1;
        }
        // Moves to just behind the next newline. After the last key there is none left to find,
        // and the value computed then isn't used, as the loop ends.
        cut = text.find('\n', cut) + 1;
    }
    // "Backspa", left of a Backspace line, is no key to play.
    const std::size_t backspace = text.find("Backspace");
    const ParsedRecording cutName = parseRecording(text.substr(0, backspace + 7), "kavelmir", "r.txt");
    ASSERT_TRUE(cutName.recording) << cutName.error;
    // The four keys before it are Space, B, a and 2.
    EXPECT_EQ(keysOf(*cutName.recording), before(4));
}

TEST(Recording, DamagedRecordingsSayWhatIsWrongAndWhere) {
    const std::string header(kFirstFormatHeader);
    const std::string second(kHeaderText);
    const struct {
        std::string text;
        std::string_view error;
    } cases[] = {
        {"", "r.txt: the file is empty, not a recording"},
        {"\n", "r.txt:1: not a recording of this game"},
        {"hello\nworld\n", "r.txt:1: not a recording of this game"},
        {"recording format 3\nprogram kavelmir 1.0\n",
         "r.txt:1: a recording in format '3', this game reads formats 1 to 2"},
        {"recording format 2\nprogram kavelmir 1.0\nseed 5\ndate 12-24-2026\n",
         "r.txt:3: a damaged header line 'seed 5' where the rules line should be"},
        {"recording format 2\nprogram kavelmir 1.0\n",
         "r.txt:3: the recording ends inside its header, before the rules line"},
        {"recording format 2\nprogram kavelmir 1.0\nrules one\nseed 5\ndate 12-24-2026\n",
         "r.txt:3: a bad rules version 'one'"},
        {"recording format 2\nprogram kavelmir 1.0\nrules 2\nseed 5\ndate 12-24-2026\n",
         "r.txt:3: a recording played by rules 2, this game plays by rules 1"},
        {"recording format 2\nprogram kavelmir 1.0\nrules 1\nseed 5\n",
         "r.txt:5: the recording ends inside its header, before the date line"},
        {second + "game 1\ncheck 12345\n", "r.txt:7: a damaged line 'check 12345'"},
        {second + "game 0\n", "r.txt:6: a damaged line 'game 0'"},
        {second + "check 0123456789ABCDEF\n", "r.txt:6: a damaged line 'check 0123456789ABCDEF'"},
        {second + "recording format 2\n", "r.txt:6: unknown key name 'recording format 2'"},
        {"recording format 1\nprogram gravolta 1.0\nseed 1\ndate 12-24-2026\n",
         "r.txt:2: a recording of 'gravolta', not of 'kavelmir'"},
        {"recording format 1\n", "r.txt:2: the recording ends inside its header, before the program line"},
        {"recording format 1\nprogram kavelmir\n",
         "r.txt:2: a damaged header line 'program kavelmir' where the program line should be"},
        {"recording format 1\nprogram kavelmir \nseed 5\ndate 12-24-2026\n",
         "r.txt:2: a damaged header line 'program kavelmir ' where the program line should be"},
        {"recording format 1\nprogram kavelmir 1.0\n",
         "r.txt:3: the recording ends inside its header, before the seed line"},
        {"recording format 1\nprogram kavelmir 1.0\nseed 86400\ndate 12-24-2026\n",
         "r.txt:3: a bad seed '86400' (seconds since midnight, 0 to 86399.99)"},
        {"recording format 1\nprogram kavelmir 1.0\nseed -5\ndate 12-24-2026\n",
         "r.txt:3: a bad seed '-5' (seconds since midnight, 0 to 86399.99)"},
        {"recording format 1\nprogram kavelmir 1.0\nsead 5\ndate 12-24-2026\n",
         "r.txt:3: a damaged header line 'sead 5' where the seed line should be"},
        {"recording format 1\nprogram kavelmir 1.0\nseed 5\n",
         "r.txt:4: the recording ends inside its header, before the date line"},
        {"recording format 1\nprogram kavelmir 1.0\nseed 5\ndate 13-24-2026\n",
         "r.txt:4: a bad date '13-24-2026' (month-day-year, as 12-24-2026)"},
        {"recording format 1\nprogram kavelmir 1.0\nseed 5\ndate 12/24/2026\n",
         "r.txt:4: a bad date '12/24/2026' (month-day-year, as 12-24-2026)"},
        {header + "B\nFoo\n", "r.txt:6: unknown key name 'Foo'"},
        {header + "B\nB\nspace\n", "r.txt:7: unknown key name 'space'"},
        {header + "B\n\nB\n", "r.txt:6: an empty line where a key should be"},
        {header + "Enter\r\n", "r.txt:5: unknown key name 'Enter\r'"},
        {header + std::string(60, 'x') + "\n",
         "r.txt:5: unknown key name 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'"},
    };
    for (const auto& c : cases) {
        const ParsedRecording parsed = parseRecording(c.text, "kavelmir", "r.txt");
        // These checks don't stop the test, so one wrong message doesn't hide the others. The text
        // of the case is printed because the table has no names.
        EXPECT_FALSE(parsed.recording) << c.text;
        EXPECT_EQ(parsed.error, c.error) << c.text;
    }
}

TEST(Recording, ARecordingOfTheOtherProgramIsRefusedAndItsOwnTaken) {
    const std::string text = std::string(kHeaderText) + "Space\n";
    EXPECT_TRUE(parseRecording(text, "kavelmir", "r").recording);
    EXPECT_EQ(parseRecording(text, "gravolta", "r").error, "r:2: a recording of 'kavelmir', not of 'gravolta'");
    // Another version of the same program in the same format plays.
    std::string other = text;
    // The first "1.0" in the text is the one on the program line, so only the version changes.
    other.replace(other.find("1.0"), 3, "2.7");
    EXPECT_TRUE(parseRecording(other, "kavelmir", "r").recording);
}

TEST(Recording, DatesAreMonthDayYearAsTheTableWritesThem) {
    // The day is checked against 1 to 31 whatever the month, so 02-30-2000 passes; there is no
    // calendar behind it.
    for (const std::string_view date : {"12-24-2026", "01-01-0001", "12-31-9999", "02-30-2000"}) {
        EXPECT_TRUE(isRecordingDate(date)) << date;
    }
    // Both sides of the month and day ranges, then the shape: leading zeros and a four-digit year
    // are required, nothing may follow the date, and letters or the year in front are refused.
    for (const std::string_view date : {"", "00-10-2026", "13-01-2026", "12-00-2026", "12-32-2026", "1-24-2026",
                                        "12-24-26", "12-24-2026 ", "2026-12-24", "ab-cd-efgh"}) {
        EXPECT_FALSE(isRecordingDate(date)) << date;
    }
}

class RecordingFile : public ::testing::Test {
protected:
    // The directory's name holds the process id and the test's name, so tests running side by side
    // in several processes don't meet. Something left by an earlier process with the same id is
    // cleared first, because the writer refuses to replace an existing file.
    void SetUp() override {
        directory_ =
            std::filesystem::temp_directory_path() / ("recording_test_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
    }
    // Runs even when a fatal check has ended the test body early, so the directory doesn't stay
    // behind.
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::filesystem::path directory_;
};

// Each key is in the file as soon as the game has taken it: nothing waits in
// a buffer for a crash to lose.
TEST_F(RecordingFile, EveryKeyTakenIsOnDiskAtOnce) {
    const std::filesystem::path path = directory_ / "game.rec";
    MadeRecording made = createRecordingFile(path.string(), kHeader);
    ASSERT_FALSE(made.error) << *made.error;
    // The header is already in the file before the first key, so a game that ends at once still
    // leaves a valid recording.
    EXPECT_EQ(fileText(path), kHeaderText);
    scripted::reset();
    for (const Key key : kKeys) {
        scripted::pushKey(key);
    }
    {
        KeyTape tape;
        // The tape takes over the open file here, so `made.output` must not be used afterwards.
        tape.record(std::move(made.output));
        // The console gets only a pointer to the tape, so the tape has to live until closeConsole,
        // at the end of this block.
        openConsole({}, {}, &tape);
        std::string expected(kHeaderText);
        for (const Key key : kKeys) {
            EXPECT_EQ(waitForKey(), key);
            expected += keyName(key) + "\n";
            // Reads the file again after each key, while the recorder still has it open. A line
            // held back in a buffer would show up as missing at once, not just at the end.
            EXPECT_EQ(fileText(path), expected);
        }
        // A mark comes from the program and not from the keyboard, yet it must reach the file just
        // as promptly.
        tape.recordMark(RecordedStep::ofMark(RecordedStep::Kind::nameEntry));
        EXPECT_EQ(fileText(path), expected + "[name]\n");
        closeConsole();
    }
    const ParsedRecording parsed = readRecordingFile(path.string(), "kavelmir");
    ASSERT_TRUE(parsed.recording) << parsed.error;
    // The nine keys and the name mark make ten steps.
    EXPECT_EQ(stepsOf(*parsed.recording).size(), kKeys.size() + 1);
}

TEST_F(RecordingFile, AnExistingFileIsNeverOverwritten) {
    const std::filesystem::path path = directory_ / "game.rec";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // recorder tries the same path.
    std::ofstream(path) << "keep me\n";
    const MadeRecording opened = createRecordingFile(path.string(), kHeader);
    EXPECT_FALSE(opened.output.isOpen());
    ASSERT_TRUE(opened.error);
    EXPECT_EQ(*opened.error, "cannot make the recording '" + path.string() + "': File exists");
    EXPECT_EQ(fileText(path), "keep me\n");

    // Nor is a file a symbolic link points at.
    const std::filesystem::path link = directory_ / "link.rec";
    // The link points at a file that doesn't exist. Following it would create that file, so
    // besides the error the test checks that the target is still not there.
    std::filesystem::create_symlink(directory_ / "elsewhere", link);
    EXPECT_TRUE(createRecordingFile(link.string(), kHeader).error);
    EXPECT_FALSE(std::filesystem::exists(directory_ / "elsewhere"));
}

TEST_F(RecordingFile, TheFileHasThePlayersUsualPermissions) {
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        // The mask goes into the name in decimal, so 022 gives game18.rec. Each round needs its
        // own name, since a file that exists is refused.
        const std::filesystem::path path = directory_ / ("game" + std::to_string(mask) + ".rec");
        // The mask belongs to the whole process, so it is put back right after the call, before a
        // failed ASSERT could leave the test with it still changed.
        const mode_t before = ::umask(mask);
        const MadeRecording opened = createRecordingFile(path.string(), kHeader);
        ::umask(before);
        ASSERT_FALSE(opened.error) << *opened.error;
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        // The recorder should ask for 0666 and let the mask take bits away: 022 gives 0644, 077
        // gives 0600 and 002 gives 0664. The 07777 drops the file type that st_mode holds as well.
        EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask) << mask;
    }
}

TEST_F(RecordingFile, AFileThatCannotBeReadOrMadeIsSaidSo) {
    const std::string missing = (directory_ / "none.rec").string();
    EXPECT_EQ(readRecordingFile(missing, "kavelmir").error,
              "cannot read the recording '" + missing + "': No such file or directory");
    // Nothing but a regular file: a read from a FIFO nobody writes to, or a
    // terminal, would wait for ever.
    const std::string fifo = (directory_ / "fifo.rec").string();
    // Fatal, because without the FIFO the read below would fail with a missing file and prove
    // nothing about its kind.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Three kinds that exist but aren't regular files: a directory, a FIFO and a character device.
    // Had the reader waited for a writer when opening the FIFO, the test would hang here instead
    // of failing.
    for (const std::string& odd : {directory_.string(), fifo, std::string("/dev/null")}) {
        EXPECT_EQ(readRecordingFile(odd, "kavelmir").error,
                  "cannot read the recording '" + odd + "': not a regular file");
    }
    // The recorder makes the file but not the folders above it.
    const std::string inMissingFolder = (directory_ / "no" / "game.rec").string();
    EXPECT_EQ(createRecordingFile(inMissingFolder, kHeader).error,
              "cannot make the recording '" + inMissingFolder + "': No such file or directory");
}

// A file far longer than any run is refused, not read until the memory is
// gone (one that never ends is no regular file, refused before it is read).
TEST_F(RecordingFile, AFileLongerThanAnyRunIsRefusedAtTheLimit) {
    // The limit itself is still read (and then judged by its lines); one byte
    // more is not.
    const std::filesystem::path path = directory_ / "long.rec";
    std::ofstream(path) << kHeaderText;
    // Growing a file this way fills it with zero bytes, so no text of that length has to be
    // written by the test.
    std::filesystem::resize_file(path, kLongestRecording);
    const ParsedRecording atLimit = readRecordingFile(path.string(), "kavelmir");
    // The zero bytes may well be refused as lines. The test only asks that the refusal isn't about
    // the length, so that text must not occur in the message.
    EXPECT_EQ(atLimit.error.find("longer than"), std::string::npos) << atLimit.error;
    // A single byte over the limit must be enough, which pins the comparison down exactly.
    std::filesystem::resize_file(path, kLongestRecording + 1);
    EXPECT_EQ(readRecordingFile(path.string(), "kavelmir").error,
              "the recording '" + path.string() + "' is longer than 16 MiB, more than any run of the game takes");
}

}  // namespace

}  // namespace kavelmir

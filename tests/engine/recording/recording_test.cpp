// Recordings: the header and key lines as written, what a damaged file is
// told as, a file cut after any line, and the writer's file on disk.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/key.hpp"
#include "console/key_tape.hpp"
#include "console/scripted/controls.hpp"
#include "engine/recording/recording.hpp"
#include "engine/recording/recording_writer.hpp"

namespace kavelmir {

namespace {

const RecordingHeader kHeader{"kavelmir", "1.0", Seed{2419919}, "12-24-2026"};

constexpr std::string_view kHeaderText =
    "recording format 1\n"
    "program kavelmir 1.0\n"
    "seed 24199.19\n"
    "date 12-24-2026\n";

const std::vector<Key> kKeys{keys::space,         Key::character('B'), Key::character('a'),
                             Key::character('2'), keys::backspace,     keys::enter,
                             keys::esc,           keys::function(1),   keys::up};

constexpr std::string_view kKeyLines = "Space\nB\na\n2\nBackspace\nEnter\nEsc\nF1\nUp\n";

std::vector<Key> keysOf(const Recording& recording) {
    std::vector<Key> keys;
    for (const RecordedStep& step : recording.steps) {
        keys.push_back(step.key);
    }
    return keys;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(Recording, HeaderAndKeysAreWrittenAsTheFormatSays) {
    EXPECT_EQ(recordingHeaderText(kHeader), kHeaderText);
    std::string lines;
    for (const Key key : kKeys) {
        lines += recordingKeyLine(key);
    }
    EXPECT_EQ(lines, kKeyLines);
}

TEST(Recording, AWrittenRecordingReadsBackWithItsLines) {
    const std::string text = std::string(kHeaderText) + "Space\n[name]\nJ\no\nEnter\n";
    const ParsedRecording parsed = parseRecording(text, "kavelmir", "r.txt");
    ASSERT_TRUE(parsed.recording) << parsed.error;
    const Recording& recording = *parsed.recording;
    EXPECT_EQ(recording.header.program, "kavelmir");
    EXPECT_EQ(recording.header.version, "1.0");
    EXPECT_EQ(recording.header.seed, kHeader.seed);
    EXPECT_EQ(recording.header.date, "12-24-2026");
    ASSERT_EQ(recording.steps.size(), 5U);
    const std::vector<int> lines{5, 6, 7, 8, 9};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(recording.steps[i].line, lines[i]);
        EXPECT_EQ(recording.steps[i].startsName(), i == 1) << i;
    }
    EXPECT_EQ(recording.steps[2].key, Key::character('J'));
}

// A recording that stops anywhere (a crash, Ctrl+C, a cut copy) plays up to
// where it stops: every cut after a whole key line is a good recording of
// the keys before it, also without the last newline.
TEST(Recording, ARecordingCutAfterAnyLineHoldsTheKeysBeforeTheCut) {
    const std::string text = std::string(kHeaderText) + std::string(kKeyLines);
    std::size_t cut = kHeaderText.size();
    for (std::size_t taken = 0; taken <= kKeys.size(); ++taken) {
        for (const std::size_t end : {cut, cut == kHeaderText.size() ? cut : cut - 1}) {
            const ParsedRecording parsed = parseRecording(text.substr(0, end), "kavelmir", "r.txt");
            ASSERT_TRUE(parsed.recording) << parsed.error << " cut at " << end;
            EXPECT_EQ(keysOf(*parsed.recording),
                      std::vector<Key>(kKeys.begin(), kKeys.begin() + static_cast<std::ptrdiff_t>(taken)))
                << "cut at " << end;
        }
        cut = text.find('\n', cut) + 1;
    }
}

TEST(Recording, DamagedRecordingsSayWhatIsWrongAndWhere) {
    const std::string header(kHeaderText);
    const struct {
        std::string text;
        std::string_view error;
    } cases[] = {
        {"", "r.txt: the file is empty, not a recording"},
        {"\n", "r.txt:1: not a recording of this game"},
        {"hello\nworld\n", "r.txt:1: not a recording of this game"},
        {"recording format 2\nprogram kavelmir 1.0\n", "r.txt:1: a recording in format '2', this game reads format 1"},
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
    other.replace(other.find("1.0"), 3, "2.7");
    EXPECT_TRUE(parseRecording(other, "kavelmir", "r").recording);
}

TEST(Recording, DatesAreMonthDayYearAsTheTableWritesThem) {
    for (const std::string_view date : {"12-24-2026", "01-01-0001", "12-31-9999", "02-30-2000"}) {
        EXPECT_TRUE(isRecordingDate(date)) << date;
    }
    for (const std::string_view date : {"", "00-10-2026", "13-01-2026", "12-00-2026", "12-32-2026", "1-24-2026",
                                        "12-24-26", "12-24-2026 ", "2026-12-24", "ab-cd-efgh"}) {
        EXPECT_FALSE(isRecordingDate(date)) << date;
    }
}

class RecordingFile : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ =
            std::filesystem::temp_directory_path() / ("recording_test_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::filesystem::path directory_;
};

// Each key is in the file as soon as the game has taken it: nothing waits in
// a buffer for a crash to lose.
TEST_F(RecordingFile, EveryKeyTakenIsOnDiskAtOnce) {
    const std::filesystem::path path = directory_ / "game.rec";
    RecordingWriter::Opened opened = RecordingWriter::create(path.string(), kHeader);
    ASSERT_FALSE(opened.error) << *opened.error;
    EXPECT_EQ(fileText(path), kHeaderText);
    scripted::reset();
    for (const Key key : kKeys) {
        scripted::pushKey(key);
    }
    tapeRecordTo(opened.writer.fd());
    std::string expected(kHeaderText);
    for (const Key key : kKeys) {
        EXPECT_EQ(waitForKey(), key);
        expected += recordingKeyLine(key);
        EXPECT_EQ(fileText(path), expected);
    }
    tapeRecordLine(kNameEntryLine);
    EXPECT_EQ(fileText(path), expected + "[name]\n");
    tapeEject();
    const ParsedRecording parsed = readRecordingFile(path.string(), "kavelmir");
    ASSERT_TRUE(parsed.recording) << parsed.error;
    EXPECT_EQ(parsed.recording->steps.size(), kKeys.size() + 1);
}

TEST_F(RecordingFile, AnExistingFileIsNeverOverwritten) {
    const std::filesystem::path path = directory_ / "game.rec";
    std::ofstream(path) << "keep me\n";
    const RecordingWriter::Opened opened = RecordingWriter::create(path.string(), kHeader);
    EXPECT_FALSE(opened.writer.isRecording());
    ASSERT_TRUE(opened.error);
    EXPECT_EQ(*opened.error, "cannot make the recording '" + path.string() + "': File exists");
    EXPECT_EQ(fileText(path), "keep me\n");

    // Nor is a file a symbolic link points at.
    const std::filesystem::path link = directory_ / "link.rec";
    std::filesystem::create_symlink(directory_ / "elsewhere", link);
    EXPECT_TRUE(RecordingWriter::create(link.string(), kHeader).error);
    EXPECT_FALSE(std::filesystem::exists(directory_ / "elsewhere"));
}

TEST_F(RecordingFile, TheFileHasThePlayersUsualPermissions) {
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        const std::filesystem::path path = directory_ / ("game" + std::to_string(mask) + ".rec");
        const mode_t before = ::umask(mask);
        const RecordingWriter::Opened opened = RecordingWriter::create(path.string(), kHeader);
        ::umask(before);
        ASSERT_FALSE(opened.error) << *opened.error;
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask) << mask;
    }
}

TEST_F(RecordingFile, AFileThatCannotBeReadOrMadeIsSaidSo) {
    const std::string missing = (directory_ / "none.rec").string();
    EXPECT_EQ(readRecordingFile(missing, "kavelmir").error,
              "cannot read the recording '" + missing + "': No such file or directory");
    EXPECT_EQ(readRecordingFile(directory_.string(), "kavelmir").error,
              "cannot read the recording '" + directory_.string() + "': Is a directory");
    const std::string inMissingFolder = (directory_ / "no" / "game.rec").string();
    EXPECT_EQ(RecordingWriter::create(inMissingFolder, kHeader).error,
              "cannot make the recording '" + inMissingFolder + "': No such file or directory");
}

// A file that never ends, or one far longer than any run, is refused once
// that much has been read, not read until the memory is gone.
TEST_F(RecordingFile, AFileLongerThanAnyRunIsRefusedAtTheLimit) {
    EXPECT_EQ(readRecordingFile("/dev/zero", "kavelmir").error,
              "the recording '/dev/zero' is longer than 16 MiB, more than any run of the game takes");

    // The limit itself is still read (and then judged by its lines); one byte
    // more is not.
    const std::filesystem::path path = directory_ / "long.rec";
    std::ofstream(path) << kHeaderText;
    std::filesystem::resize_file(path, kLongestRecording);
    const ParsedRecording atLimit = readRecordingFile(path.string(), "kavelmir");
    EXPECT_EQ(atLimit.error.find("longer than"), std::string::npos) << atLimit.error;
    std::filesystem::resize_file(path, kLongestRecording + 1);
    EXPECT_EQ(readRecordingFile(path.string(), "kavelmir").error,
              "the recording '" + path.string() + "' is longer than 16 MiB, more than any run of the game takes");
}

}  // namespace

}  // namespace kavelmir

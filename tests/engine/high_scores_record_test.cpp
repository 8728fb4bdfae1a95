// The byte layout of kavelmir.sco: what another program (or the other of our
// two) reads must be exactly what we meant to write.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/high_score_record.hpp"
#include "support/score_fixture.hpp"

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Takes two digits per byte, so "f043" gives 0xF0, 0x43. The test i + 1 < hex.size() drops an odd
// last digit and also holds for an empty string, where size() - 1 would wrap round.
std::vector<std::uint8_t> hexBytes(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The score file a reference screen starts from, taken from its description.
std::vector<std::uint8_t> referenceStartFile(const std::string& name) {
    std::ifstream in(std::string(KAVELMIR_GOLDEN_DIR) + "/" + name);
    std::stringstream text;
    // A file that cannot be opened throws nothing here: the text stays empty, the pattern finds no
    // match and the caller gets an empty vector.
    text << in.rdbuf();
    std::smatch match;
    const std::string content = text.str();
    if (!std::regex_search(content, match, std::regex("\"score_file_at_start_hex\"\\s*:\\s*\"([0-9a-f]*)\""))) {
        return {};
    }
    return hexBytes(match[1].str());
}

TEST(HighScoreRecord, FieldsSitAtTheirOffsetsLittleEndian) {
    struct Case {
        HighScoreEntry entry;
        // Written out by hand, not computed, so the encoder is held to fixed bytes: 214000 is
        // 0x000343F0, stored as F0 43 03 00.
        std::vector<std::uint8_t> scoreBytes;
        // The flag takes two bytes: FF FF when set, 00 00 when clear.
        std::vector<std::uint8_t> deadBytes;
    };
    const std::vector<Case> cases = {
        {scoreEntry("Ab", -2, "12-05-1996", true), {0xFE, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF}},
        {scoreEntry("Rider number 4", 214000, "12-04-1995"), {0xF0, 0x43, 0x03, 0x00}, {0x00, 0x00}},
        {scoreEntry("x", INT32_MIN), {0x00, 0x00, 0x00, 0x80}, {0x00, 0x00}},
        {scoreEntry("x", INT32_MAX), {0xFF, 0xFF, 0xFF, 0x7F}, {0x00, 0x00}},
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, kHighScoreRecordSize> out{};
        encodeHighScoreEntry(c.entry, out);
        const std::vector<std::uint8_t> record(out.begin(), out.end());
        // Name and date go in as the entry holds them, so the fixture must already have padded
        // them: 30 + 4 + 10 + 2 bytes make the 46 of a record.
        std::vector<std::uint8_t> expected(c.entry.name.begin(), c.entry.name.end());
        expected.insert(expected.end(), c.scoreBytes.begin(), c.scoreBytes.end());
        expected.insert(expected.end(), c.entry.date.begin(), c.entry.date.end());
        expected.insert(expected.end(), c.deadBytes.begin(), c.deadBytes.end());
        EXPECT_EQ(record, expected) << c.entry.score;
        EXPECT_EQ(decodeHighScoreEntry(out), c.entry) << c.entry.score;
    }
    // The loop above takes name and date from the entry itself; this part pins their places with
    // literals: name at 0 to 29, filled with blanks, and date at 34 to 43.
    std::array<std::uint8_t, kHighScoreRecordSize> out{};
    encodeHighScoreEntry(scoreEntry("Ab", 1, "12-05-1996"), out);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 30), bytesOf("Ab" + std::string(28, ' ')));
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 34, out.begin() + 44), bytesOf("12-05-1996"));
}

TEST(HighScoreRecord, AnyFileContentReadsBackToTheSameBytes) {
    // Someone else's file may hold anything in any field; reading and writing
    // it again must not change a byte.
    ScoreFileBytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // As 37 is odd, the low byte runs through all 256 values before it repeats. The first
        // record's flag bytes become 67 8C, so decoding must keep the flag as read and not reduce
        // it to true or false.
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    EXPECT_EQ(encodeHighScoreTable(decodeHighScoreTable(bytes)), bytes);
}

TEST(HighScoreRecord, TheTableIsTwentyRecordsInOrderWithNoHeader) {
    const HighScoreTable table = fullTable();
    const ScoreFileBytes bytes = encodeHighScoreTable(table);
    for (std::size_t k = 0; k < table.size(); ++k) {
        std::array<std::uint8_t, kHighScoreRecordSize> record{};
        encodeHighScoreEntry(table[k], record);
        // Record k starts at k * 46, so the twentieth covers bytes 874 to 919.
        EXPECT_TRUE(std::equal(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(k * 46)))
            << "entry " << k + 1;
    }
    EXPECT_EQ(HighScoreTable{}, decodeHighScoreTable(ScoreFileBytes{}));  // zero bytes: never-filled entries
}

TEST(HighScoreRecord, ReadsTheFilesOfTheReferenceScreens) {
    const std::vector<std::uint8_t> raw = referenceStartFile("high_scores_place20_b.json");
    // 920 is 20 records of 46 bytes. The check must come before the copy, which would run past the
    // array on a longer file; it also stops on the empty vector of a failed read.
    ASSERT_EQ(raw.size(), 920U);
    ScoreFileBytes bytes{};
    std::copy(raw.begin(), raw.end(), bytes.begin());
    const HighScoreTable table = decodeHighScoreTable(bytes);
    EXPECT_EQ(table[0], scoreEntry("Rider number 1", 250000, "12-01-1995"));
    EXPECT_EQ(table[3], scoreEntry("Rider number 4", 214000, "12-04-1995", true));
    EXPECT_EQ(table[19], scoreEntry("Nobody", INT32_MIN, "01-01-1990"));

    const std::vector<std::uint8_t> full = referenceStartFile("high_scores_full_a.json");
    EXPECT_EQ(full, tableBytes(fullTable()));  // our full-table fixture is that file
}

}  // namespace

// The byte layout of kavelmir.sco: what another program (or the other of our
// two) reads must be exactly what we meant to write.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/high_scores/file/record.hpp"
#include "support/score_fixture.hpp"

namespace kavelmir {

namespace {

// Turns literal text into bytes, so that expected fields can be compared with the encoded record
// one char to one byte.
std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Reads two hex digits per byte, so "f043" gives F0, 43. An odd last digit is dropped without
// complaint, which is why the caller checks the length of the result.
std::vector<std::uint8_t> hexBytes(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

TEST(HighScoreRecord, FieldsSitAtTheirOffsetsLittleEndian) {
    struct Case {
        HighScoreEntry entry;
        std::vector<std::uint8_t> scoreBytes;
        std::vector<std::uint8_t> deadBytes;
    };
    // Scores are two's complement with the low byte first: 214000 is 0x000343F0 and so becomes F0
    // 43 03 00. The dead mark fills both of its bytes, FF FF or 00 00.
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
        // The expected record takes name and date from the entry itself, so this loop proves the
        // order of the fields and the number bytes, but not the padding of the name.
        std::vector<std::uint8_t> expected(c.entry.name.begin(), c.entry.name.end());
        expected.insert(expected.end(), c.scoreBytes.begin(), c.scoreBytes.end());
        expected.insert(expected.end(), c.entry.date.begin(), c.entry.date.end());
        expected.insert(expected.end(), c.deadBytes.begin(), c.deadBytes.end());
        EXPECT_EQ(record, expected) << c.entry.score;
        EXPECT_EQ(decodeHighScoreEntry(out), c.entry) << c.entry.score;
    }
    // Literal text pins down what the loop cannot: the name is filled with spaces to 30 bytes, and
    // the date starts at 34, after the 4 score bytes.
    std::array<std::uint8_t, kHighScoreRecordSize> out{};
    encodeHighScoreEntry(scoreEntry("Ab", 1, "12-05-1996"), out);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 30), bytesOf("Ab" + std::string(28, ' ')));
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 34, out.begin() + 44), bytesOf("12-05-1996"));
}

TEST(HighScoreRecord, AnyFileContentReadsBackToTheSameBytes) {
    // Someone else's file may hold anything in any field; reading and writing
    // it again must not change a byte.
    ScoreFileBytes bytes{};
    // Since 37 is odd, any 256 bytes in a row take every value once. The dead mark of the first
    // record becomes 67 8C, neither of the two usual forms, so decoding must keep the raw value.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    EXPECT_EQ(encodeHighScoreTable(decodeHighScoreTable(bytes)), bytes);
}

TEST(HighScoreRecord, TheTableIsTwentyRecordsInOrderWithNoHeader) {
    const HighScoreTable table = fullTable();
    const ScoreFileBytes bytes = encodeHighScoreTable(table);
    // Entry k + 1 must start at k * 46, the third at byte 92; the first at 0 leaves no room for a
    // header.
    for (std::size_t k = 0; k < table.size(); ++k) {
        std::array<std::uint8_t, kHighScoreRecordSize> record{};
        encodeHighScoreEntry(table[k], record);
        EXPECT_TRUE(std::equal(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(k * 46)))
            << "entry " << k + 1;
    }
    EXPECT_EQ(HighScoreTable{}, decodeHighScoreTable(ScoreFileBytes{}));  // zero bytes: never-filled entries
}

TEST(HighScoreRecord, ReadsRecordsWrittenElsewhere) {
    // Records as another program wrote them, byte for byte.
    struct Case {
        std::string hex;
        HighScoreEntry entry;
    };
    const std::vector<Case> cases = {
        {"5269646572206e756d626572203420202020202020202020202020202020f043030031322d30342d31393935ffff",
         scoreEntry("Rider number 4", 214000, "12-04-1995", true)},
        {"4e6f626f6479202020202020202020202020202020202020202020202020000000803031"
         "2d30312d313939300000",
         scoreEntry("Nobody", INT32_MIN, "01-01-1990")},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> raw = hexBytes(c.hex);
        // Must come before the copy, which does not check that the bytes fit into the array.
        ASSERT_EQ(raw.size(), 46U);
        std::array<std::uint8_t, kHighScoreRecordSize> record{};
        std::copy(raw.begin(), raw.end(), record.begin());
        EXPECT_EQ(decodeHighScoreEntry(record), c.entry) << c.hex;
    }
}

}  // namespace

}  // namespace kavelmir

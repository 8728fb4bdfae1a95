/*
 * Turns high-score entries into the file's fixed records and back. The table functions hand one
 * 46-byte span per entry to the entry functions, which copy text byte by byte and pass numbers
 * through the little-endian helpers. Both directions must keep the same layout, or existing files
 * are read wrongly.
 */
#include "engine/high_scores/file/record.hpp"

#include <cstddef>

namespace kavelmir {

namespace {

constexpr std::size_t kScoreOffset = 30;
constexpr std::size_t kDateOffset = 34;
constexpr std::size_t kDeadOffset = 44;

// Lowest byte first: 1000 (0x3E8) with width 4 becomes E8 03 00 00.
void putLittleEndian(std::uint8_t* out, std::uint32_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t getLittleEndian(const std::uint8_t* in, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        // Widened before the shift, since a byte promoted to int could reach the sign bit when
        // shifted by 24.
        value |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    }
    return value;
}

}  // namespace

void encodeHighScoreEntry(const HighScoreEntry& entry, std::span<std::uint8_t, kHighScoreRecordSize> out) {
    // The length comes from the entry, so a name longer than 30 would run into the score.
    for (std::size_t i = 0; i < entry.name.size(); ++i) {
        out[i] = static_cast<std::uint8_t>(entry.name[i]);
    }
    // Signed to unsigned is the two's complement pattern, which the file stores.
    putLittleEndian(&out[kScoreOffset], static_cast<std::uint32_t>(entry.score), 4);
    for (std::size_t i = 0; i < entry.date.size(); ++i) {
        out[kDateOffset + i] = static_cast<std::uint8_t>(entry.date[i]);
    }
    putLittleEndian(&out[kDeadOffset], static_cast<std::uint16_t>(entry.dead), 2);
}

HighScoreEntry decodeHighScoreEntry(std::span<const std::uint8_t, kHighScoreRecordSize> in) {
    HighScoreEntry entry;
    for (std::size_t i = 0; i < entry.name.size(); ++i) {
        entry.name[i] = static_cast<char>(in[i]);
    }
    entry.score = static_cast<std::int32_t>(getLittleEndian(&in[kScoreOffset], 4));
    for (std::size_t i = 0; i < entry.date.size(); ++i) {
        entry.date[i] = static_cast<char>(in[kDateOffset + i]);
    }
    // The bytes FF FF give 65535, which the casts through 16 bits turn back into -1.
    entry.dead = static_cast<std::int16_t>(static_cast<std::uint16_t>(getLittleEndian(&in[kDeadOffset], 2)));
    return entry;
}

ScoreFileBytes encodeHighScoreTable(const HighScoreTable& table) {
    ScoreFileBytes bytes{};
    for (std::size_t k = 0; k < table.size(); ++k) {
        // The last entry, k = 19, starts at byte 874 and ends at 920.
        encodeHighScoreEntry(table[k], std::span<std::uint8_t, kHighScoreRecordSize>(
                                           bytes.data() + k * kHighScoreRecordSize, kHighScoreRecordSize));
    }
    return bytes;
}

// Any 920 bytes decode to some table; tableOf calls this only for files of exactly that length.
HighScoreTable decodeHighScoreTable(const ScoreFileBytes& bytes) {
    HighScoreTable table;
    for (std::size_t k = 0; k < table.size(); ++k) {
        table[k] = decodeHighScoreEntry(std::span<const std::uint8_t, kHighScoreRecordSize>(
            bytes.data() + k * kHighScoreRecordSize, kHighScoreRecordSize));
    }
    return table;
}

}  // namespace kavelmir

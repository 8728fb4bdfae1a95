#pragma once
// The byte layout of a high-score record and of the whole file, spelled out
// byte by byte so that it depends neither on how the compiler lays out the
// record nor on the machine's byte order.
//
//   offset  0  30 bytes  name, blank-padded
//   offset 30   4 bytes  score, signed, little-endian
//   offset 34  10 bytes  date
//   offset 44   2 bytes  dead, signed, little-endian (-1 or 0)

#include <array>
#include <cstdint>
#include <span>

#include "engine/state/high_score_entry.hpp"

namespace kavelmir {

using ScoreFileBytes = std::array<std::uint8_t, kHighScoreFileSize>;

void encodeHighScoreEntry(const HighScoreEntry& entry, std::span<std::uint8_t, kHighScoreRecordSize> out);
[[nodiscard]] HighScoreEntry decodeHighScoreEntry(std::span<const std::uint8_t, kHighScoreRecordSize> in);

// The 20 entries in table order, entry k at byte 46 * (k - 1).
[[nodiscard]] ScoreFileBytes encodeHighScoreTable(const HighScoreTable& table);
[[nodiscard]] HighScoreTable decodeHighScoreTable(const ScoreFileBytes& bytes);

}  // namespace kavelmir

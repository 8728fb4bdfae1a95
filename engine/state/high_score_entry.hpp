#pragma once
// One entry of the high-score table, and the table of twenty: the record the
// file kavelmir.sco holds twenty of, shared by both programs.

#include <array>
#include <cstdint>

namespace kavelmir {

inline constexpr const char* kHighScoreFileName = "kavelmir.sco";
inline constexpr int kHighScoreEntries = 20;
inline constexpr int kHighScoreRecordSize = 46;
inline constexpr int kHighScoreFileSize = kHighScoreEntries * kHighScoreRecordSize;  // 920
inline constexpr int kHighScoreNameWidth = 30;
inline constexpr int kHighScoreDateWidth = 10;

// One row of the table and one 46-byte record of the file. The name and the
// date are raw bytes: a file written by someone else may hold anything there.
struct HighScoreEntry {
    std::array<char, kHighScoreNameWidth> name{};  // blank-padded; all zero bytes in a never-filled entry
    std::int32_t score = 0;
    std::array<char, kHighScoreDateWidth> date{};  // "mm-dd-yyyy"
    std::int16_t dead = 0;                         // -1 when the player died, else 0

    friend bool operator==(const HighScoreEntry&, const HighScoreEntry&) = default;
};

// Entry 1 (the best) at index 0.
using HighScoreTable = std::array<HighScoreEntry, kHighScoreEntries>;

}  // namespace kavelmir

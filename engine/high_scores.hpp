#pragma once
// The twenty best results of all games played in this directory, kept in
// kavelmir.sco (shared by both programs).

#include <array>
#include <cstdint>
#include <optional>

struct GameState;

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

// The table of this run.
HighScoreTable& highScores();

// Reads the file once at the start of a run (creating it empty when missing).
void loadHighScores();

// The end of a game: net worth (it replaces the cash), place, name, the file,
// and the table on screen.
void finishGame(GameState& game);

// Puts this game's entry into the table as the file holds it now (another
// program may have added entries since this one loaded it) and writes the
// table back. The run's table becomes that merged table; the result is the
// entry's place in it (1..20), or nothing when it no longer finds one.
std::optional<int> saveHighScores(const HighScoreEntry& entry);

#pragma once
// The twenty best results of all games played in this directory, kept in
// kavelmir.sco (shared by both programs).

#include <array>
#include <cstdint>
#include <string>

struct GameState;

inline constexpr const char* kHighScoreFileName = "kavelmir.sco";
inline constexpr int kHighScoreEntries = 20;
inline constexpr int kHighScoreRecordSize = 46;

// One row of the table and one 46-byte record of the file.
struct HighScoreEntry {
    std::array<char, 30> name{};  // blank-padded; all zero bytes in a never-filled entry
    std::int32_t score = 0;
    std::array<char, 10> date{};
    std::int16_t dead = 0;  // -1 when the player died, else 0
};

using HighScoreTable = std::array<HighScoreEntry, kHighScoreEntries>;

// The table of this run (entry 1 at index 0).
HighScoreTable& highScores();

// Reads the file once at the start of a run (creating it empty when missing).
void loadHighScores();
// The end of a game: net worth, place, name, the table on screen, the file.
void finishGame(GameState& game);
// Writes this game's entry into the file.
void saveHighScores();

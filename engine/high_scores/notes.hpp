#pragma once
// The game's notes about its score file, on the lines the name entry and the
// table leave free.

#include <string_view>

namespace kavelmir {

// Below the name entry: another program holds the file, and the game waits.
void showLockNotice(std::string_view path);

// Under the table: the file held something else, and its bytes are kept.
void showKeptAsideNote(std::string_view path, std::string_view keptAs);

}  // namespace kavelmir

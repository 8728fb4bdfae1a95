#pragma once
// A fresh directory made the current one while a game plays in it (the game
// keeps its high-score file in the current directory), removed again with
// everything in it afterwards.

#include <filesystem>

namespace kavelmir {

class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    // False when the directory could not be made; the current one is then
    // left as it was.
    [[nodiscard]] bool ready() const { return !path_.empty(); }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

}  // namespace kavelmir

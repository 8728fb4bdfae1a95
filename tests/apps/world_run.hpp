#pragma once
// Running the command line against a world table, for the client's tests:
// the scripted device with the game's keys, standard input holding what the
// player types, standard output and error kept, and a scratch directory that
// is the XDG data home too.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/scratch_directory.hpp"

namespace kavelmir {

struct ProgramRun {
    int status = -1;  // -1: still waiting for a key when the script ran out
    std::string output;
    std::string errors;
};

// kavelmir's command line with `arguments`, `typed` on standard input and
// `keys` for the game.
[[nodiscard]] ProgramRun runKavelmir(std::vector<std::string> arguments, const std::string& typed = {},
                                     const std::vector<std::string>& keys = {});

// The trader's keys for a whole game of kavelmir from `seed`.
[[nodiscard]] std::vector<std::string> wholeGameKeys(std::string_view seed);

[[nodiscard]] std::string fileText(const std::filesystem::path& path);

// Lines of text: no control byte but the line ends.
[[nodiscard]] bool onlyText(std::string_view text);
[[nodiscard]] int lineCount(std::string_view text);

class WorldDirectory {
public:
    WorldDirectory();
    ~WorldDirectory();
    WorldDirectory(const WorldDirectory&) = delete;
    WorldDirectory& operator=(const WorldDirectory&) = delete;
    [[nodiscard]] bool ready() const { return directory_.ready(); }
    // The game's data directory in it.
    [[nodiscard]] static std::filesystem::path data();
    // The key file for the table at `url` (http://127.0.0.1:PORT).
    [[nodiscard]] static std::filesystem::path keyFile(std::string_view url);

private:
    ScratchDirectory directory_;
};

}  // namespace kavelmir

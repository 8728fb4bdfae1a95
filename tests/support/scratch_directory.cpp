/*
 * Makes a unique temporary directory the current one for the object's lifetime; the destructor
 * steps back out before deleting it and ignores errors, since it must not throw.
 */
#include "support/scratch_directory.hpp"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace kavelmir {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory() : previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "kavelmir-play-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
        fs::current_path(path_);
    }
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    // Still empty when mkdtemp failed.
    if (!path_.empty()) {
        fs::remove_all(path_, ignored);
    }
}

}  // namespace kavelmir

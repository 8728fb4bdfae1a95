#pragma once
// Reaching a file of the game's (the high-score table, a recording) through
// the path the player gave, so that the game reads and writes only where its
// player would expect. Every part of the path, its directories as much as
// its last part, is looked at without following a link, and a symbolic link
// is followed only when it belongs to the player who runs the game or to
// root (the system's own links, such as /var/run; root may write anywhere,
// so its links open nothing it could not reach itself). Anybody else's link,
// as one planted in a shared directory, is refused before anything is
// opened or created through it. What is opened is checked against what was
// looked at, so a link swapped in between is never followed either.
//
// A file that may be written is refused, too, when it has more than one
// name and the directory that holds it is not the player's own, closed to
// everybody else: the game cannot tell who made a hard link, and one planted
// beside a shared table points at a file of the player's. And a file on one
// of the kernel's own file systems (proc, sysfs, ...) is never a file of the
// game's.

#include <optional>
#include <string>

#include "engine/files/descriptor.hpp"

namespace kavelmir {

enum class Access {
    readOnly,
    readWrite,
    asMuchAsAllowed,  // for reading and writing, or else for reading only
};

enum class Opening {
    existing,           // nothing there is an error (ENOENT)
    existingOrNothing,  // nothing there opens nothing, and no error
    existingOrNew,      // nothing there: an empty file is made
    onlyNew,            // a new file, never one that is there (EEXIST)
};

// Why a path was refused: the system's reason (`error`, an errno), or else
// one of the game's own (`reason`), which always names something about the
// file's place.
struct PathProblem {
    int error = 0;
    std::string reason;
};

// The system's reason in its words, or the game's.
[[nodiscard]] std::string describe(const PathProblem& problem);

// Where a path's last part is: the directory that holds it, held open so
// that the file can be opened there again later, and its name in it.
struct FilePlace {
    Descriptor directory;  // not open until a path was reached
    std::string name;
};

struct OpenedPath {
    Descriptor file;  // not open when nothing is there, or on a problem
    FilePlace place;  // where the path's last part is; its directory not open when one on the way is missing
    std::optional<PathProblem> problem;
};

// Opens what `path` names (relative to the current directory), by the rules
// above; new files get the player's usual permissions (the umask's part of
// read and write for all).
[[nodiscard]] OpenedPath openPlayersPath(const std::string& path, Access access, Opening opening);

// The same for a place found by an earlier open, in the directory held
// since: a directory renamed meanwhile is still this one, and one swapped
// for a link is never gone through. The result holds its own copy of the
// directory.
[[nodiscard]] OpenedPath openAgain(const FilePlace& place, Access access, Opening opening);

}  // namespace kavelmir

#pragma once
// The kernel's own file systems: their "files" are settings and views of the
// running system (the host's name, a process's memory), and a score table or
// a recording written there changes the system instead of keeping anything.

#include <optional>
#include <string_view>

namespace kavelmir {

// The name of the kernel file system the open `fd` is on ("proc", "sysfs",
// ...), or nothing for every other file system: disks, tmpfs, overlay, FUSE
// and network homes alike. Nothing also when the system cannot say.
[[nodiscard]] std::optional<std::string_view> kernelFileSystemOf(int fd);

}  // namespace kavelmir

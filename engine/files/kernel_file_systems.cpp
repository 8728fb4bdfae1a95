#include "engine/files/kernel_file_systems.hpp"

#include <sys/vfs.h>

#include <array>
#include <cstdint>

namespace kavelmir {

namespace {

struct KernelFileSystem {
    std::uint32_t magic;  // statfs's f_type
    std::string_view name;
};

// By name, as <linux/magic.h> numbers them (configfs is not in it).
constexpr std::array<KernelFileSystem, 12> kKernelFileSystems{{
    {0x9fa0, "proc"},
    {0x62656572, "sysfs"},
    {0x64626720, "debugfs"},
    {0x74726163, "tracefs"},
    {0x73636673, "securityfs"},
    {0x27e0eb, "cgroup"},
    {0x63677270, "cgroup2"},
    {0x62656570, "configfs"},
    {0xcafe4a11, "bpf"},
    {0x6165676c, "pstore"},
    {0xde5e81e4, "efivarfs"},
    {0xf97cff8c, "selinuxfs"},
}};

}  // namespace

std::optional<std::string_view> kernelFileSystemOf(int fd) {
    struct statfs system {};
    if (::fstatfs(fd, &system) != 0) {
        return std::nullopt;
    }
    // f_type is a signed long; the magic numbers are its low 32 bits.
    const auto magic = static_cast<std::uint32_t>(static_cast<unsigned long>(system.f_type) & 0xffffffffUL);
    for (const KernelFileSystem& kernel : kKernelFileSystems) {
        if (kernel.magic == magic) {
            return kernel.name;
        }
    }
    return std::nullopt;
}

}  // namespace kavelmir

/*
 * Passes ownership of a file descriptor by leaving -1 in the object that gives it up, so no number
 * is closed twice.
 */
#include "engine/files/descriptor.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace kavelmir {

Descriptor::Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    // Without this test a self-move would keep a number already closed.
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool Descriptor::close() {
    // Emptied first, so the destructor does nothing even after a failed close.
    const int fd = std::exchange(fd_, -1);
    // Linux has closed the descriptor also when close() says EINTR.
    return fd < 0 || ::close(fd) == 0 || errno == EINTR;
}

// The copy shares the file offset.
Descriptor Descriptor::duplicate() const { return Descriptor(fd_ < 0 ? -1 : ::fcntl(fd_, F_DUPFD_CLOEXEC, 0)); }

int Descriptor::release() { return std::exchange(fd_, -1); }

}  // namespace kavelmir

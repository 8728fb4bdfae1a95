#pragma once
// The game's own files are reached through descriptors: one owner of an open
// descriptor, and one retry of a system call that a signal interrupted.

#include <cerrno>

namespace kavelmir {

// An open file descriptor, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept;
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool isOpen() const { return fd_ >= 0; }
    // Closes it now, for a caller to whom the close's own failure counts (a
    // delayed write error shows up here): errno tells why on false.
    [[nodiscard]] bool close();
    // A second descriptor of the same open file (nothing, errno set, when
    // the system has none to give).
    [[nodiscard]] Descriptor duplicate() const;
    // Hands the descriptor over to a caller that closes it itself.
    [[nodiscard]] int release();

private:
    int fd_ = -1;
};

// Repeats a system call that a signal interrupted (a resize, a return from
// Ctrl+Z) until it gives a result of its own.
template <class Call>
auto retryInterrupted(Call call) -> decltype(call()) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) {
            return result;
        }
    }
}

}  // namespace kavelmir

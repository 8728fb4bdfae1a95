/*
 * Hashes with OpenSSL and draws from the kernel's random source. Every draw goes through
 * randomBytes: newSecret writes its bytes as hex, and drawSeed takes a number from randomBelow and
 * has the engine format it. Failures of either source are thrown, so no caller receives a partial
 * result.
 */
#include "world/secrets.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <stdexcept>

#include <openssl/evp.h>

#include "engine/recording/seed.hpp"

namespace kavelmir::world {

std::string sha256(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    // The length is passed along because a digest may contain zero bytes.
    return {reinterpret_cast<const char*>(digest.data()), size};
}

std::string hexText(std::string_view bytes) {
    static constexpr std::string_view digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // char may be signed; without the cast a byte from 0x80 up could give an index outside the
        // digits. 0xAF becomes "af".
        const auto byte = static_cast<unsigned char>(c);
        out += digits[byte >> 4U];
        out += digits[byte & 15U];
    }
    return out;
}

std::string randomBytes(std::size_t count) {
    std::string out(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        // getrandom may return fewer bytes than asked for or be interrupted by a signal, so the
        // loop goes on from what is filled.
        const ssize_t got = getrandom(out.data() + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("the random source gives nothing");
        }
        filled += static_cast<std::size_t>(got);
    }
    return out;
}

std::uint32_t randomBelow(std::uint32_t bound) {
    // Draws above the largest multiple of `bound` are drawn again, so that
    // no number is likelier than another.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    // For a bound of 10 the limit is 4294967290: the six values from there up are redrawn, and
    // each last digit keeps 429496729 values.
    for (;;) {
        const std::string bytes = randomBytes(4);
        std::uint32_t value = 0;
        for (const char c : bytes) {
            value = (value << 8U) | static_cast<unsigned char>(c);
        }
        if (value < limit) {
            return value % bound;
        }
    }
}

std::string newSecret() { return hexText(randomBytes(32)); }

bool isSecretText(std::string_view text) {
    if (text.size() != 64) {
        return false;
    }
    for (const char c : text) {
        // Uppercase is refused, since hexText writes lowercase only.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::string drawSeed() { return seedText(Seed{randomBelow(kSeedHundredthsInADay)}); }

}  // namespace kavelmir::world

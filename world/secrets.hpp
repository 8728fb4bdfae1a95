#pragma once
// Digests and random draws: the players' secrets, the day's seed, and the
// digests that make a submission idempotent and catch copies.

#include <cstdint>
#include <string>
#include <string_view>

namespace kavelmir::world {

// SHA-256 of `bytes`, the 32 bytes of it.
[[nodiscard]] std::string sha256(std::string_view bytes);

// Lowercase hex digits of `bytes`.
[[nodiscard]] std::string hexText(std::string_view bytes);

// `count` bytes from the kernel's random source (getrandom); throws when it
// cannot give them.
[[nodiscard]] std::string randomBytes(std::size_t count);

// A number below `bound` (> 0), every one equally likely, from the same
// source.
[[nodiscard]] std::uint32_t randomBelow(std::uint32_t bound);

// A new player's secret: 32 random bytes as 64 hex digits.
[[nodiscard]] std::string newSecret();

// A secret as a client sends it: 64 lowercase hex digits.
[[nodiscard]] bool isSecretText(std::string_view text);

// A day's seed, drawn: any seed of the game, every one equally likely.
[[nodiscard]] std::string drawSeed();

}  // namespace kavelmir::world

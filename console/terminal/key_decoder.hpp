#pragma once
// Turning the bytes a terminal sends into the game's keys: a character key
// for a key that has one, the PC scan code for cursor and function keys.
// Pure: bytes and the time they arrived go in, keys come out,
// so the Esc delay can be tested with a made-up clock.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "console/key.hpp"

namespace kavelmir {

// How long a lone Esc waits for the rest of a sequence before it counts as
// the Esc key.
inline constexpr std::int64_t kEscDelayMs = 50;

// The most keys kept waiting for the game. Plenty for typing ahead; a paste
// of megabytes past it is dropped, so that memory stays flat and the game
// does not go on playing by itself long after the paste.
inline constexpr std::size_t kKeyQueueLimit = 256;

struct KeyDecoder {
    std::string pending;              // bytes of a sequence not finished yet
    std::int64_t pendingSinceMs = 0;  // when its latest byte arrived
    std::deque<Key> keys;             // decoded keys, oldest first, at most kKeyQueueLimit
};

// Adds bytes read from the terminal at time `nowMs` and decodes what they
// complete. Keys decoded while kKeyQueueLimit keys are waiting are dropped.
void keyDecoderFeed(KeyDecoder& decoder, std::string_view bytes, std::int64_t nowMs);

// Settles an unfinished sequence once kEscDelayMs have passed without a
// further byte: a lone Esc becomes the Esc key (Esc and then [ or O, those
// two keys), a cut-off letter one unused key, a sequence broken off nothing.
void keyDecoderExpire(KeyDecoder& decoder, std::int64_t nowMs);

// The time at which keyDecoderExpire would settle the pending bytes, or -1
// when nothing is pending.
[[nodiscard]] std::int64_t keyDecoderDeadline(const KeyDecoder& decoder);

// The oldest decoded key, or no key when none is waiting.
[[nodiscard]] Key keyDecoderTake(KeyDecoder& decoder);

void keyDecoderClear(KeyDecoder& decoder);

}  // namespace kavelmir

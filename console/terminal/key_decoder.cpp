// Key decoding for xterm-like terminals. Cursor and function keys arrive as
// CSI (Esc [) or SS3 (Esc O) sequences, optionally with a modifier parameter
// (Esc [ 1 ; 5 A is Ctrl+Up); the game only needs to know that such a key is
// not a character, so modifiers are dropped and the plain key's scan code is
// given. Mouse reports, which a program before this one may have left
// switched on, are swallowed whole in all three forms: X10 (Esc [ M and three
// raw bytes), SGR (Esc [ < b ; x ; y M) and urxvt (Esc [ b ; x ; y M). An
// Esc that no key's sequence follows is the Esc key, also when the next key
// came in the same read.

#include "console/terminal/key_decoder.hpp"

#include <cstddef>

#include "console/utf8.hpp"

namespace kavelmir {

namespace {

constexpr auto kEsc = static_cast<unsigned char>(keys::esc.asCharacter());
constexpr std::size_t kLongestSequence = 32;    // longer CSI runs are noise, dropped
constexpr std::size_t kX10MouseReportSize = 6;  // Esc [ M button column row

// A key without a character, by its scan code.
Key scanKey(int scanCode) { return Key::scan(static_cast<std::uint8_t>(scanCode)); }

enum class Outcome { Complete, NeedMore };

// One step of decoding: how many bytes the front of the buffer settles, and
// the key they give (no key when they are swallowed).
struct Step {
    Outcome outcome = Outcome::Complete;
    std::size_t consumed = 0;
    Key key;
};

Step needMore() { return Step{Outcome::NeedMore, 0, {}}; }
Step complete(std::size_t consumed, Key key) { return Step{Outcome::Complete, consumed, key}; }

unsigned char byteAt(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

// Final letters shared by CSI and SS3: cursor keys, Home, End, F1 to F4.
int letterScanCode(unsigned char letter) {
    switch (letter) {
    case 'A': return 72;  // Up
    case 'B': return 80;  // Down
    case 'C': return 77;  // Right
    case 'D': return 75;  // Left
    case 'H': return 71;  // Home
    case 'F': return 79;  // End
    case 'P': return 59;  // F1
    case 'Q': return 60;  // F2
    case 'R': return 61;  // F3
    case 'S': return 62;  // F4
    default: return 0;
    }
}

// The number before "~" in VT220-style keys (Esc [ 5 ~ is Page Up).
int tildeScanCode(int number) {
    switch (number) {
    case 1:
    case 7: return 71;  // Home
    case 2: return 82;  // Insert
    case 3: return 83;  // Delete
    case 4:
    case 8: return 79;   // End
    case 5: return 73;   // Page Up
    case 6: return 81;   // Page Down
    case 11: return 59;  // F1 .. F5
    case 12: return 60;
    case 13: return 61;
    case 14: return 62;
    case 15: return 63;
    case 17: return 64;  // F6 .. F10
    case 18: return 65;
    case 19: return 66;
    case 20: return 67;
    case 21: return 68;
    case 23: return 133;  // F11
    case 24: return 134;  // F12
    default: return 0;
    }
}

bool isParameterByte(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediateByte(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool isFinalByte(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

Key keyOrNothing(int scanCode) { return scanCode != 0 ? scanKey(scanCode) : keys::none; }

// The parameter bytes of a CSI sequence, read in one pass from `from` on:
// where they end, and the first parameter (1 when it is left out; -1 for a
// private sequence, one starting with < = > ?, which is never a key).
struct CsiParameters {
    std::size_t end = 0;
    int first = 1;
};

CsiParameters scanCsiParameters(std::string_view bytes, std::size_t from) {
    CsiParameters scanned{from, 1};
    const bool isPrivate = from < bytes.size() && byteAt(bytes, from) >= 0x3C && isParameterByte(byteAt(bytes, from));
    bool inFirst = true;  // still among the first parameter's digits
    int value = 0;
    bool any = false;
    for (; scanned.end < bytes.size() && isParameterByte(byteAt(bytes, scanned.end)); ++scanned.end) {
        const char c = bytes[scanned.end];
        inFirst = inFirst && c >= '0' && c <= '9';
        if (inFirst) {
            any = true;
            if (value < 1000) {  // no key's number is this long: stop before it could overflow
                value = value * 10 + (c - '0');
            }
        }
    }
    scanned.first = isPrivate ? -1 : any ? value : 1;
    return scanned;
}

// Esc [ ... : parameters, intermediates, one final byte.
Step decodeCsi(std::string_view bytes) {
    if (bytes.size() < 3) {
        return needMore();
    }
    if (bytes[2] == 'M') {
        // An X10 mouse report: the button and the two coordinates follow as
        // raw bytes (32 plus the value), which would otherwise read as a
        // SPACE and two letters.
        return bytes.size() < kX10MouseReportSize ? needMore() : complete(kX10MouseReportSize, {});
    }
    if (bytes[2] == '[') {  // the Linux console's F1 to F5: Esc [ [ A .. E
        if (bytes.size() < 4) {
            return needMore();
        }
        const unsigned char letter = byteAt(bytes, 3);
        if (!isFinalByte(letter)) {
            return complete(3, {});
        }
        return complete(4, letter >= 'A' && letter <= 'E' ? keys::function(1 + (letter - 'A')) : keys::none);
    }
    const CsiParameters parameters = scanCsiParameters(bytes, 2);
    std::size_t i = parameters.end;
    const std::size_t intermediatesStart = i;
    while (i < bytes.size() && isIntermediateByte(byteAt(bytes, i))) {
        ++i;
    }
    if (i >= bytes.size()) {
        return i > kLongestSequence ? complete(i, {}) : needMore();
    }
    const unsigned char last = byteAt(bytes, i);
    if (!isFinalByte(last)) {
        return complete(i, {});  // broken off by a stray byte: drop what came so far
    }
    const std::size_t consumed = i + 1;
    const int first = parameters.first;
    if (first < 0 || i != intermediatesStart) {
        return complete(consumed, {});
    }
    if (last == '~') {
        return complete(consumed, keyOrNothing(tildeScanCode(first)));
    }
    if (last == 'Z') {
        return complete(consumed, keys::shiftTab);
    }
    return complete(consumed, keyOrNothing(letterScanCode(last)));
}

// Esc O letter, some terminals with a modifier digit in between.
Step decodeSs3(std::string_view bytes) {
    std::size_t i = 2;
    while (i < bytes.size() && isParameterByte(byteAt(bytes, i))) {
        ++i;
    }
    if (i >= bytes.size()) {
        return i > kLongestSequence ? complete(i, {}) : needMore();
    }
    const unsigned char last = byteAt(bytes, i);
    if (!isFinalByte(last)) {
        return complete(i, {});
    }
    return complete(i + 1, keyOrNothing(letterScanCode(last)));
}

Step decodeEscape(std::string_view bytes) {
    if (bytes.size() < 2) {
        return needMore();
    }
    const unsigned char second = byteAt(bytes, 1);
    if (second == '[') {
        return decodeCsi(bytes);
    }
    if (second == 'O') {
        return decodeSs3(bytes);
    }
    // No key's sequence starts so: this is the Esc key, and what follows is
    // read on its own. The game has no Alt keys, and an Esc often comes in one
    // read with the key typed after it (GNU screen holds an Esc back until
    // the next key or 300 ms; a busy game reads late).
    return complete(1, keys::esc);
}

// A character outside ASCII in UTF-8: one key, whatever its length.
Step decodeUtf8(std::string_view bytes) {
    const std::size_t length = utf8LengthOfLead(byteAt(bytes, 0));
    if (length == 0) {
        return complete(1, keys::unused);  // a byte that cannot start a character
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) {
            return needMore();
        }
        const unsigned char b = byteAt(bytes, i);
        if (b < 0x80 || b > 0xBF) {
            return complete(i, keys::unused);  // cut short: the next byte starts afresh
        }
    }
    return complete(length, keys::unused);
}

Step decodeOne(std::string_view bytes) {
    const unsigned char first = byteAt(bytes, 0);
    if (first == kEsc) {
        return decodeEscape(bytes);
    }
    if (first == 0x7F) {
        return complete(1, keys::backspace);  // the Backspace key of most terminals
    }
    if (first == 0x00) {
        return complete(1, scanKey(3));  // Ctrl+@ (Ctrl+Space), as the PC gives it
    }
    if (first < 0x80) {
        return complete(1, Key::character(static_cast<char>(first)));
    }
    return decodeUtf8(bytes);
}

// A decoded key joins the queue unless it is full: type-ahead past the bound
// is dropped, so that a flood of pasted bytes cannot grow the program.
void queueKey(KeyDecoder& decoder, Key key) {
    if (decoder.keys.size() < kKeyQueueLimit) {
        decoder.keys.push_back(key);
    }
}

}  // namespace

void keyDecoderFeed(KeyDecoder& decoder, std::string_view bytes, std::int64_t nowMs) {
    if (bytes.empty()) {
        return;
    }
    decoder.pending.append(bytes);
    decoder.pendingSinceMs = nowMs;
    std::size_t start = 0;
    while (start < decoder.pending.size()) {
        Step step = decodeOne(std::string_view(decoder.pending).substr(start));
        if (step.outcome == Outcome::NeedMore) {
            break;
        }
        if (step.key) {
            queueKey(decoder, step.key);
        }
        start += step.consumed;
    }
    decoder.pending.erase(0, start);
}

void keyDecoderExpire(KeyDecoder& decoder, std::int64_t nowMs) {
    if (decoder.pending.empty() || nowMs - decoder.pendingSinceMs < kEscDelayMs) {
        return;
    }
    const std::string& bytes = decoder.pending;
    if (byteAt(bytes, 0) >= 0x80) {
        queueKey(decoder, keys::unused);  // a letter cut off
    } else if (bytes.size() <= 2) {
        // A lone Esc, or Esc and then [ or O typed as keys of their own: no
        // sequence came after them.
        for (const char c : bytes) {
            queueKey(decoder, Key::character(c));
        }
    }
    // A sequence that stopped half-way is dropped: it was never a key.
    decoder.pending.clear();
}

std::int64_t keyDecoderDeadline(const KeyDecoder& decoder) {
    return decoder.pending.empty() ? -1 : decoder.pendingSinceMs + kEscDelayMs;
}

Key keyDecoderTake(KeyDecoder& decoder) {
    if (decoder.keys.empty()) {
        return keys::none;
    }
    const Key key = decoder.keys.front();
    decoder.keys.pop_front();
    return key;
}

void keyDecoderClear(KeyDecoder& decoder) {
    decoder.pending.clear();
    decoder.keys.clear();
}

}  // namespace kavelmir

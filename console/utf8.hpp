#pragma once
// Reading UTF-8 as a terminal would: how long a character is from its first
// byte, and whether the bytes at a place make one character that is safe to
// show (printable, and no control of either range, since a terminal may obey
// the C1 controls U+0080 to U+009F as readily as the ASCII ones).

#include <cstddef>
#include <string>
#include <string_view>

namespace kavelmir {

// 2, 3 or 4 for a byte that starts a character of that length; 0 for ASCII
// and for bytes that start no character.
[[nodiscard]] constexpr std::size_t utf8LengthOfLead(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// How many bytes of `text` from `at` make one character safe to show: 1 for
// printable ASCII, 2 to 4 for a well-formed character above U+009F, 0 for
// anything else (a control, a stray byte, a cut-off or overlong sequence).
[[nodiscard]] constexpr std::size_t printableUtf8Length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead >= 0x20 && lead < 0x7F) {
        return 1;
    }
    const std::size_t length = utf8LengthOfLead(lead);
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    unsigned int code = lead & (0x7FU >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0U) != 0x80U) {
            return 0;
        }
        code = (code << 6U) | (next & 0x3FU);
    }
    const bool shortest = (length == 2 && code >= 0xA0) ||
                          (length == 3 && code >= 0x800 && (code < 0xD800 || code > 0xDFFF)) ||
                          (length == 4 && code >= 0x10000 && code <= 0x10FFFF);
    return shortest ? length : 0;
}

// `text` with every byte that is not printable ASCII or part of a printable
// UTF-8 character written as \xHH: for any text from outside (a file name,
// TERM, an argument) in a line for the terminal, which must not obey it.
[[nodiscard]] inline std::string escapedControls(std::string_view text) {
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = printableUtf8Length(text, at);
        if (length > 0) {
            out += text.substr(at, length);
            at += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        out += "\\x";
        out += kHex[byte >> 4U];
        out += kHex[byte & 0x0FU];
        ++at;
    }
    return out;
}

// The most bytes of a text from outside (a file name, an option's value) that
// a message shows: longer ones lose their middle, as cutInTheMiddle cuts.
inline constexpr std::size_t kLongestShownText = 120;

// `text` cut to at most `room` bytes by taking out its middle ("..." in its
// place), so that both ends stay: a long file name keeps its start and the
// reason after it. Both cuts fall between whole characters. Text that fits
// is returned as it is.
[[nodiscard]] inline std::string cutInTheMiddle(std::string_view text, std::size_t room) {
    constexpr std::string_view kCut = "...";
    if (text.size() <= room) {
        return std::string(text);
    }
    const auto continuesCharacter = [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U; };
    const std::size_t half = (room - kCut.size()) / 2;
    std::size_t headEnd = half;
    while (headEnd > 0 && continuesCharacter(text[headEnd])) {
        --headEnd;
    }
    std::size_t tailStart = text.size() - half;
    while (tailStart < text.size() && continuesCharacter(text[tailStart])) {
        ++tailStart;
    }
    return std::string(text.substr(0, headEnd)) + std::string(kCut) + std::string(text.substr(tailStart));
}

}  // namespace kavelmir

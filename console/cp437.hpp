#pragma once
// Code page 437, the PC's character set, as Unicode: the screen keeps bytes,
// a terminal is sent their glyphs in UTF-8. Bytes 0 to 31 and 127 are shown as
// their PC glyphs too, so no byte on the screen can reach a terminal as a
// control character (byte 0 shows as a blank).

#include <cstdint>
#include <string>

namespace kavelmir {

[[nodiscard]] char32_t cp437ToUnicode(std::uint8_t ch);
void appendUtf8(std::string& out, char32_t codePoint);
[[nodiscard]] std::string cp437ToUtf8(std::uint8_t ch);

}  // namespace kavelmir

#include "engine/high_scores/listing.hpp"

#include <cstdint>
#include <string_view>

#include "console/cp437.hpp"
#include "console/format.hpp"
#include "engine/screens/screen_layout.hpp"

namespace kavelmir {

namespace {

// One listing line, built column by column: every byte is one column wide,
// whatever its glyph's length in UTF-8.
struct ListingLine {
    std::string text;
    int column = 1;  // where the next character goes

    void addBlanks(int count) {
        for (int i = 0; i < count; ++i) {
            addByte(' ');
        }
    }
    void addBytes(std::string_view bytes) {
        for (const char byte : bytes) {
            addByte(byte);
        }
    }
    void addByte(char byte) {
        text += cp437ToUtf8(static_cast<std::uint8_t>(byte));
        ++column;
    }
};

std::string entryLine(const HighScoreEntry& entry) {
    ListingLine line;
    line.addBlanks(layout::table::kScoreColumn - 1);
    line.addBytes(formatted(layout::table::kScorePicture, entry.score));
    line.addBlanks(layout::table::kGap);
    line.addBytes(std::string_view(entry.date.data(), entry.date.size()));
    line.addBlanks(layout::table::kGap);
    line.addBytes(trimmedRight(std::string_view(entry.name.data(), entry.name.size())));
    if (entry.dead != 0) {
        // The screen moves the mark to the next row; a line of text keeps it.
        line.addBlanks(line.column <= layout::table::kDeathMarkColumn ? layout::table::kDeathMarkColumn - line.column
                                                                      : 1);
        line.addBytes(layout::table::kDeathMark);
    }
    // Zero bytes show as blanks, and blanks at the end of a line show nothing.
    const std::size_t end = line.text.find_last_not_of(' ');
    line.text.resize(end == std::string::npos ? 0 : end + 1);
    return line.text + '\n';
}

}  // namespace

std::string highScoreListing(const HighScoreTable& table) {
    std::string out;
    for (const HighScoreEntry& entry : table) {
        if (entry.score > 0) {
            out += entryLine(entry);
        }
    }
    return out;
}

}  // namespace kavelmir

// Keys as a recording writes them: characters as themselves, the rest by
// name, and every key read back as the key it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/key.hpp"
#include "console/key_names.hpp"

namespace kavelmir {

namespace {

TEST(KeyNames, KeysTheGameTakesHaveTheirUsualNames) {
    const struct {
        Key key;
        std::string_view name;
    } cases[] = {
        {Key::character('B'), "B"},
        {Key::character('b'), "b"},
        {Key::character('7'), "7"},
        {Key::character('$'), "$"},
        {Key::character('~'), "~"},
        {keys::space, "Space"},
        {keys::enter, "Enter"},
        {keys::esc, "Esc"},
        {keys::backspace, "Backspace"},
        {Key::character('\t'), "Tab"},
        {Key::character('\x01'), "Ctrl+A"},
        {Key::character('\n'), "Ctrl+J"},
        {Key::character('\0'), "Ctrl+@"},
        {Key::character('\x1f'), "Ctrl+_"},
        {Key::character('\x7f'), "Ctrl+?"},
        {keys::up, "Up"},
        {keys::pageDown, "PageDown"},
        {keys::del, "Delete"},
        {keys::shiftTab, "Shift+Tab"},
        {keys::function(1), "F1"},
        {keys::function(10), "F10"},
        {keys::function(11), "F11"},
        {keys::function(12), "F12"},
        {Key::scan(3), "Ctrl+Space"},
        {keys::unused, "Other"},
        {Key::scan(0), "Scan0"},
        {Key::scan(120), "Scan120"},
        {Key::character('\xe9'), "Char233"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyName(c.key), c.name);
        EXPECT_EQ(keyFromName(c.name), c.key) << c.name;
    }
}

// The keys without a character by their PC scan codes, written out: the
// terminal's key decoder gives these codes for the keys' sequences and the
// browser page for its key events (the page's table is made from the key
// type's header by the web build, and its tests pin the codes by the same
// values), so a named key that moved to another code would miss what both
// deliver.
struct ScanNamedKey {
    Key key;
    std::string_view name;
    std::uint8_t code;
};
constexpr ScanNamedKey kScanNamedKeys[] = {
    {keys::up, "Up", 72},
    {keys::down, "Down", 80},
    {keys::left, "Left", 75},
    {keys::right, "Right", 77},
    {keys::home, "Home", 71},
    {keys::end, "End", 79},
    {keys::pageUp, "PageUp", 73},
    {keys::pageDown, "PageDown", 81},
    {keys::insert, "Insert", 82},
    {keys::del, "Delete", 83},
    {keys::function(1), "F1", 59},
    {keys::function(2), "F2", 60},
    {keys::function(3), "F3", 61},
    {keys::function(4), "F4", 62},
    {keys::function(5), "F5", 63},
    {keys::function(6), "F6", 64},
    {keys::function(7), "F7", 65},
    {keys::function(8), "F8", 66},
    {keys::function(9), "F9", 67},
    {keys::function(10), "F10", 68},
    {keys::function(11), "F11", 133},
    {keys::function(12), "F12", 134},
    {keys::shiftTab, "Shift+Tab", 15},
    {Key::scan(3), "Ctrl+Space", 3},
    {keys::unused, "Other", 255},
};

TEST(KeyNames, NamedKeysHaveThePcScanCodes) {
    for (const ScanNamedKey& c : kScanNamedKeys) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.key.isScan());
        EXPECT_EQ(c.key.scanCode(), c.code);
        EXPECT_EQ(keyFromName(c.name), Key::scan(c.code));
        EXPECT_EQ(keyName(Key::scan(c.code)), c.name);
    }
}

// Every key there is comes back from its line as itself, and no two keys
// share a line.
TEST(KeyNames, EveryKeyReadsBackAsItself) {
    for (int code = 0; code < 256; ++code) {
        for (const Key key : {Key::character(static_cast<char>(code)), Key::scan(static_cast<std::uint8_t>(code))}) {
            const std::string name = keyName(key);
            EXPECT_FALSE(name.empty());
            EXPECT_EQ(name.find('\n'), std::string::npos) << name;
            EXPECT_EQ(keyFromName(name), key) << name;
        }
    }
}

TEST(KeyNames, LinesThatNameNoKeyAreRefused) {
    for (const std::string_view line :
         {"",       " ",      "\t",      "\x1b",   "\x7f",     "\xe9",    "esc",     "ENTER",
          "Space ", " B",     "BB",      "F0",     "F13",      "Ctrl+",   "Ctrl+a",  "Ctrl+AB",
          "Ctrl+M", "Ctrl+[", "Ctrl+H",  "Ctrl+I", "Scan",     "Scan72",  "Scan256", "Scan007",
          "Scan-1", "Char65", "Char127", "Char",   "Char0233", "Char256", "Up\r"}) {
        EXPECT_EQ(keyFromName(line), std::nullopt) << "'" << line << "'";
    }
}

}  // namespace

}  // namespace kavelmir

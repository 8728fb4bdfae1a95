// Keys as a recording writes them: characters as themselves, the rest by
// name, and every key read back as the key it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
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
// browser page for its key events (their tests pin them by the same values),
// so a named key that moved to another code would miss what both deliver.
// `page` is the key's name in the page's table of scan codes, where it has one.
struct ScanNamedKey {
    Key key;
    std::string_view name;
    std::uint8_t code;
    std::string_view page;
};
constexpr ScanNamedKey kScanNamedKeys[] = {
    {keys::up, "Up", 72, "ArrowUp"},         {keys::down, "Down", 80, "ArrowDown"},
    {keys::left, "Left", 75, "ArrowLeft"},   {keys::right, "Right", 77, "ArrowRight"},
    {keys::home, "Home", 71, "Home"},        {keys::end, "End", 79, "End"},
    {keys::pageUp, "PageUp", 73, "PageUp"},  {keys::pageDown, "PageDown", 81, "PageDown"},
    {keys::insert, "Insert", 82, "Insert"},  {keys::del, "Delete", 83, "Delete"},
    {keys::function(1), "F1", 59, "F1"},     {keys::function(2), "F2", 60, "F2"},
    {keys::function(3), "F3", 61, "F3"},     {keys::function(4), "F4", 62, "F4"},
    {keys::function(5), "F5", 63, "F5"},     {keys::function(6), "F6", 64, "F6"},
    {keys::function(7), "F7", 65, "F7"},     {keys::function(8), "F8", 66, "F8"},
    {keys::function(9), "F9", 67, "F9"},     {keys::function(10), "F10", 68, "F10"},
    {keys::function(11), "F11", 133, "F11"}, {keys::function(12), "F12", 134, "F12"},
    {keys::shiftTab, "Shift+Tab", 15, ""},   {Key::scan(3), "Ctrl+Space", 3, ""},
    {keys::unused, "Other", 255, ""},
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

// The page's table of scan codes ("F10: 68"), as its script spells it.
std::map<std::string, int> pageScanCodes() {
    std::ifstream in(KAVELMIR_PAGE_SCRIPT);
    std::stringstream script;
    script << in.rdbuf();
    const std::string text = script.str();
    const std::size_t start = text.find("const SCAN_CODES = {");
    const std::size_t end = text.find("};", start);
    if (start == std::string::npos || end == std::string::npos) {
        return {};
    }
    const std::string table = text.substr(start, end - start);
    std::map<std::string, int> codes;
    const std::regex entry(R"((\w+): (\d+))");
    for (auto match = std::sregex_iterator(table.begin(), table.end(), entry); match != std::sregex_iterator();
         ++match) {
        codes[(*match)[1].str()] = std::stoi((*match)[2].str());
    }
    return codes;
}

TEST(KeyNames, ThePageGivesTheSameScanCodes) {
    std::map<std::string, int> expected;
    for (const ScanNamedKey& c : kScanNamedKeys) {
        if (!c.page.empty()) {
            expected[std::string(c.page)] = c.code;
        }
    }
    EXPECT_EQ(pageScanCodes(), expected) << KAVELMIR_PAGE_SCRIPT;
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

// The key decoder on byte strings, with a made-up clock for the Esc delay.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/key_decoder.hpp"
#include "support/key_printing.hpp"

namespace kavelmir {

namespace {

Key scan(int code) { return Key::scan(static_cast<std::uint8_t>(code)); }
Key ch(char c) { return Key::character(c); }
const Key kUnused = keys::unused;

// Every key the bytes give once the Esc delay has passed.
std::vector<Key> decodeAll(std::string_view bytes) {
    KeyDecoder decoder;
    keyDecoderFeed(decoder, bytes, 0);
    keyDecoderExpire(decoder, 1000);
    std::vector<Key> decoded;
    for (Key key = keyDecoderTake(decoder); key; key = keyDecoderTake(decoder)) {
        decoded.push_back(key);
    }
    return decoded;
}

struct SequenceCase {
    const char* name;
    std::string bytes;
    Key key;
};

TEST(KeyDecoder, CursorEditingAndFunctionKeysGiveCharZeroAndTheScanCode) {
    const std::vector<SequenceCase> cases = {
        {"up", "\x1b[A", scan(72)},
        {"down", "\x1b[B", scan(80)},
        {"right", "\x1b[C", scan(77)},
        {"left", "\x1b[D", scan(75)},
        {"up ss3", "\x1bOA", scan(72)},
        {"left ss3", "\x1bOD", scan(75)},
        {"home", "\x1b[H", scan(71)},
        {"end", "\x1b[F", scan(79)},
        {"home ss3", "\x1bOH", scan(71)},
        {"end ss3", "\x1bOF", scan(79)},
        {"home vt", "\x1b[1~", scan(71)},
        {"end vt", "\x1b[4~", scan(79)},
        {"home rxvt", "\x1b[7~", scan(71)},
        {"end rxvt", "\x1b[8~", scan(79)},
        {"insert", "\x1b[2~", scan(82)},
        {"delete", "\x1b[3~", scan(83)},
        {"page up", "\x1b[5~", scan(73)},
        {"page down", "\x1b[6~", scan(81)},
        {"f1", "\x1bOP", scan(59)},
        {"f2", "\x1bOQ", scan(60)},
        {"f3", "\x1bOR", scan(61)},
        {"f4", "\x1bOS", scan(62)},
        {"f1 vt", "\x1b[11~", scan(59)},
        {"f5", "\x1b[15~", scan(63)},
        {"f6", "\x1b[17~", scan(64)},
        {"f7", "\x1b[18~", scan(65)},
        {"f8", "\x1b[19~", scan(66)},
        {"f9", "\x1b[20~", scan(67)},
        {"f10", "\x1b[21~", scan(68)},
        {"f11", "\x1b[23~", scan(133)},
        {"f12", "\x1b[24~", scan(134)},
        {"f1 linux", "\x1b[[A", scan(59)},
        {"f5 linux", "\x1b[[E", scan(63)},
        {"shift tab", "\x1b[Z", scan(15)},
        // With modifiers the plain key is given.
        {"ctrl up", "\x1b[1;5A", scan(72)},
        {"shift f1", "\x1b[1;2P", scan(59)},
        {"alt ss3 f1", "\x1bO3P", scan(59)},
        {"ctrl page up", "\x1b[5;5~", scan(73)},
        {"alt f12", "\x1b[24;3~", scan(134)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeAll(c.bytes), std::vector<Key>{c.key}) << c.name;
    }
}

TEST(KeyDecoder, CharacterKeysAsTyped) {
    const std::vector<SequenceCase> cases = {
        {"letter", "a", ch('a')},
        {"capital", "Q", ch('Q')},
        {"digit", "7", ch('7')},
        {"enter", "\r", ch('\r')},
        {"tab", "\t", ch('\t')},
        {"ctrl a", "\x01", ch('\x01')},
        {"del is backspace", "\x7f", ch('\b')},
        {"ctrl h backspace", "\b", ch('\b')},
        {"ctrl space", std::string(1, '\0'), scan(3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeAll(c.bytes), std::vector<Key>{c.key}) << c.name;
    }
}

TEST(KeyDecoder, LoneEscIsDeliveredAfterFiftyMillisecondsWithoutSleeping) {
    KeyDecoder decoder;
    keyDecoderFeed(decoder, "\x1b", 1000);
    EXPECT_EQ(keyDecoderDeadline(decoder), 1050);
    keyDecoderExpire(decoder, 1049);
    EXPECT_EQ(keyDecoderTake(decoder), keys::none);
    keyDecoderExpire(decoder, 1050);
    EXPECT_EQ(keyDecoderTake(decoder), ch('\x1b'));
    EXPECT_EQ(keyDecoderTake(decoder), keys::none);
    EXPECT_EQ(keyDecoderDeadline(decoder), -1);

    // Two Escs: the first is settled by the second, the second by the clock.
    EXPECT_EQ(decodeAll("\x1b\x1b"), (std::vector<Key>{keys::esc, keys::esc}));
}

// An Esc and the key typed after it often arrive in one read (GNU screen
// holds an Esc back until the next key; a busy game reads late). No key's
// sequence starts so, and the game has no Alt keys: they are the Esc key and
// then that key, none lost. Esc with [ or O, which could begin a sequence,
// are the two keys once nothing has followed for the Esc delay.
TEST(KeyDecoder, EscAndTheKeyAfterItInOneReadAreBothKeys) {
    const std::vector<std::pair<std::string, std::vector<Key>>> cases = {
        {"\x1bx", {keys::esc, ch('x')}},
        {"\x1b ", {keys::esc, keys::space}},
        {"\x1b\r", {keys::esc, keys::enter}},
        {"\x1b"
         "1",
         {keys::esc, ch('1')}},
        {"\x1b"
         "B",
         {keys::esc, ch('B')}},
        {"\x1b\x7f", {keys::esc, keys::backspace}},
        {"\x1b\x01", {keys::esc, ch('\x01')}},
        {"\x1b\x1b[A", {keys::esc, keys::up}},
        {"\x1b\x1bx", {keys::esc, keys::esc, ch('x')}},
        {"\x1b[", {keys::esc, ch('[')}},
        {"\x1bO", {keys::esc, ch('O')}},
        {"x\x1b y", {ch('x'), keys::esc, keys::space, ch('y')}},
    };
    for (const auto& [bytes, decoded] : cases) {
        EXPECT_EQ(decodeAll(bytes), decoded) << testing::PrintToString(bytes);
    }

    // The key after the Esc comes at once, without waiting for the delay.
    KeyDecoder decoder;
    keyDecoderFeed(decoder, "\x1b ", 0);
    EXPECT_EQ(keyDecoderTake(decoder), keys::esc);
    EXPECT_EQ(keyDecoderTake(decoder), keys::space);
    EXPECT_EQ(keyDecoderDeadline(decoder), -1);
    // An Esc left pending through a tick wait, and a key read after it.
    keyDecoderFeed(decoder, "\x1b", 10);
    keyDecoderFeed(decoder, " ", 1200);
    EXPECT_EQ(keyDecoderTake(decoder), keys::esc);
    EXPECT_EQ(keyDecoderTake(decoder), keys::space);
}

// An Esc followed at once by a byte that starts or continues a character
// outside ASCII is the Esc key and then that character, not an Alt key.
TEST(KeyDecoder, EscBeforeAByteOutsideAsciiIsEscAndThenTheCharacter) {
    const std::vector<std::pair<std::string, std::vector<Key>>> cases = {
        {"\x1b\xC3\xA9", {keys::esc, kUnused}},
        {"\x1b\xE2\x82\xAC", {keys::esc, kUnused}},
        {"\x1b\xA9", {keys::esc, kUnused}},
        {"\x1b\xC3\xA9x", {keys::esc, kUnused, ch('x')}},
    };
    for (const auto& [bytes, decoded] : cases) {
        EXPECT_EQ(decodeAll(bytes), decoded) << testing::PrintToString(bytes);
    }
}

// A lone Esc read just before the game waits for ticks (the travel banner)
// stays pending through the wait; the first look for a key afterwards gives
// it at once, and the keys after it come as typed.
TEST(KeyDecoder, LoneEscPendingThroughATickWaitIsTheEscKeyAtTheNextLook) {
    KeyDecoder decoder;
    keyDecoderFeed(decoder, "3\x1b", 1000);
    EXPECT_EQ(keyDecoderTake(decoder), ch('3'));
    EXPECT_EQ(keyDecoderDeadline(decoder), 1050);
    keyDecoderExpire(decoder, 2150);  // 21 ticks later
    EXPECT_EQ(keyDecoderTake(decoder), keys::esc);
    EXPECT_EQ(keyDecoderDeadline(decoder), -1);
    keyDecoderFeed(decoder, "\x1b[A", 2160);
    EXPECT_EQ(keyDecoderTake(decoder), scan(72));
    EXPECT_EQ(keyDecoderTake(decoder), keys::none);
}

TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
    KeyDecoder decoder;
    keyDecoderFeed(decoder, "\x1b", 0);
    keyDecoderExpire(decoder, 30);
    keyDecoderFeed(decoder, "[1", 40);
    keyDecoderExpire(decoder, 80);  // within the delay of the latest byte
    keyDecoderFeed(decoder, ";5", 85);
    keyDecoderFeed(decoder, "A", 120);
    keyDecoderExpire(decoder, 500);
    EXPECT_EQ(keyDecoderTake(decoder), scan(72));
    EXPECT_EQ(keyDecoderTake(decoder), keys::none);

    // A sequence that stops half-way is dropped, not turned into stray keys.
    keyDecoderFeed(decoder, "\x1b[1;", 1000);
    keyDecoderExpire(decoder, 1050);
    EXPECT_EQ(keyDecoderTake(decoder), keys::none);
    keyDecoderFeed(decoder, "x", 1060);
    EXPECT_EQ(keyDecoderTake(decoder), ch('x'));
}

TEST(KeyDecoder, LettersOutsideAsciiAreOneKeyThatNoPromptAccepts) {
    const std::vector<SequenceCase> cases = {
        {"two bytes", "\xC3\xA9", kUnused},          {"three bytes", "\xE2\x82\xAC", kUnused},
        {"four bytes", "\xF0\x9F\x98\x80", kUnused}, {"stray continuation", "\xA9", kUnused},
        {"impossible byte", "\xFF", kUnused},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeAll(c.bytes), std::vector<Key>{c.key}) << c.name;
    }
    EXPECT_EQ(decodeAll("\xC3"
                        "a"),
              (std::vector<Key>{kUnused, ch('a')}));

    KeyDecoder decoder;
    keyDecoderFeed(decoder, "\xE2\x82", 0);
    EXPECT_EQ(keyDecoderTake(decoder), keys::none);
    keyDecoderFeed(decoder, "\xAC", 5);
    EXPECT_EQ(keyDecoderTake(decoder), kUnused);
    EXPECT_EQ(keyDecoderTake(decoder), keys::none);
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
    for (const std::string bytes :
         {"\x1b[?1;2c", "\x1b[200~", "\x1b[<0;10;5M", "\x1b[99~", "\x1b[1;5X", "\x1bOM", "\x1b[ q"}) {
        EXPECT_EQ(decodeAll(bytes + "k"), std::vector<Key>{ch('k')}) << bytes.substr(1);
    }
    // A stray control breaks a sequence off; the control itself is still a key.
    EXPECT_EQ(decodeAll("\x1b[1\r"), std::vector<Key>{keys::enter});
}

// A terminal left reporting the mouse by another program sends a report for
// every click; none of its bytes may reach the game as a key (the X10 form's
// button byte is a SPACE, its coordinates letters).
TEST(KeyDecoder, MouseReportsAreSwallowedWhole) {
    const std::vector<SequenceCase> cases = {
        {"x10 press at column 1, row 1", "\x1b[M !!", keys::none},
        {"x10 release at column 34, row 25", "\x1b[M#B9", keys::none},
        {"x10 wheel far right", "\x1b[Ma\xF0\x21", keys::none},
        {"x10 at column 95: bytes above 127", "\x1b[M \x7F\x80", keys::none},
        {"sgr press", "\x1b[<0;10;5M", keys::none},
        {"sgr release", "\x1b[<0;10;5m", keys::none},
        {"urxvt press", "\x1b[32;10;5M", keys::none},
        {"urxvt far away", "\x1b[35;300;120M", keys::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeAll(c.bytes + "k"), std::vector<Key>{ch('k')}) << c.name;
    }
    // Split across reads, the report is still one thing, and nothing.
    KeyDecoder decoder;
    keyDecoderFeed(decoder, "\x1b[", 0);
    keyDecoderFeed(decoder, "M ", 1);
    keyDecoderFeed(decoder, "!", 2);
    EXPECT_EQ(keyDecoderTake(decoder), keys::none);
    keyDecoderFeed(decoder, "!Y", 3);
    EXPECT_EQ(keyDecoderTake(decoder), ch('Y'));
    EXPECT_EQ(keyDecoderTake(decoder), keys::none);
}

// Type-ahead is kept up to a bound; past it keys are dropped (the newest),
// so that a paste of megabytes costs no memory and is not played for seconds.
TEST(KeyDecoder, TheQueueOfKeysIsBounded) {
    KeyDecoder decoder;
    std::string paste;
    for (int i = 0; i < 100000; ++i) {
        paste += static_cast<char>('a' + i % 26);
        paste += "\x1b[A";
    }
    for (std::size_t at = 0; at < paste.size(); at += 4096) {
        keyDecoderFeed(decoder, std::string_view(paste).substr(at, 4096), 0);
        EXPECT_LE(decoder.keys.size(), kKeyQueueLimit);
        EXPECT_LE(decoder.pending.size(), 32U);
    }
    keyDecoderExpire(decoder, 1000);
    EXPECT_EQ(decoder.keys.size(), kKeyQueueLimit);
    // The oldest are the ones kept, in order.
    EXPECT_EQ(keyDecoderTake(decoder), ch('a'));
    EXPECT_EQ(keyDecoderTake(decoder), scan(72));
    EXPECT_EQ(keyDecoderTake(decoder), ch('b'));
    // Room again: new keys are queued behind what is left.
    keyDecoderFeed(decoder, "XYZW", 2000);
    std::vector<Key> rest;
    for (Key key = keyDecoderTake(decoder); key; key = keyDecoderTake(decoder)) {
        rest.push_back(key);
    }
    ASSERT_EQ(rest.size(), kKeyQueueLimit);
    EXPECT_EQ(std::vector<Key>(rest.end() - 3, rest.end()), (std::vector<Key>{ch('X'), ch('Y'), ch('Z')}));
}

TEST(KeyDecoder, KeysTypedAheadComeOutInOrder) {
    EXPECT_EQ(decodeAll("ab\x1b[Ac\x7f\xC3\xA9\x1bOP\r"),
              (std::vector<Key>{ch('a'), ch('b'), keys::up, ch('c'), keys::backspace, kUnused, keys::function(1),
                                keys::enter}));

    KeyDecoder decoder;
    keyDecoderFeed(decoder, "xy\x1b", 0);
    keyDecoderClear(decoder);
    EXPECT_EQ(keyDecoderTake(decoder), keys::none);
    EXPECT_EQ(keyDecoderDeadline(decoder), -1);
}

}  // namespace

}  // namespace kavelmir

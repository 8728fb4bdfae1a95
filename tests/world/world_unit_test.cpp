// The world table's parts that need no database: names, the JSON it shows,
// the rate limit, the replay's isolation and what the service reads of a
// submitted recording.

#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "world/isolate.hpp"
#include "world/rate_limit.hpp"
#include "world/secrets.hpp"
#include "world/submission.hpp"
#include "world/text.hpp"

namespace kavelmir::world {
namespace {

// By these cases a name is 1 to 30 printable ASCII characters with no space at either end. Control
// bytes, DEL and the two UTF-8 bytes of an accented letter are refused, while markup characters
// are taken and left for the output to escape.
TEST(WorldText, TakesNamesAsTheNameEntryDoes) {
    struct Case {
        std::string name;
        bool taken;
    };
    // The name with a zero byte is built with its length, 3; from the bare literal it would end at
    // the zero and be the good name "a".
    const std::vector<Case> cases{
        {"T", true},
        {"Trader Joe", true},
        {std::string(30, '~'), true},
        {"a b", true},
        {"", false},
        {" a", false},
        {"a ", false},
        {std::string(31, 'a'), false},
        {"a\tb", false},
        {"a\nb", false},
        {std::string("a\0b", 3), false},
        {"\x7f", false},
        {"\xc3\xa9", false},
        {"!\"#<>&", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isPlayerName(c.name), c.taken) << c.name;
    }
}

TEST(WorldText, WritesJsonThatNoPageCanTakeForMarkup) {
    const std::string name = "<script>\"&'\x01</script>";
    const std::string text = jsonText(nlohmann::json{{"player", name}});
    EXPECT_EQ(text.find_first_of("<>&\x01"), std::string::npos) << text;
    // Parsing gives the name back unchanged, so the escapes alter only how the text is written,
    // not its value.
    EXPECT_EQ(nlohmann::json::parse(text)["player"], name);
    EXPECT_EQ(errorJson("a \"quoted\" <reason>"), "{\"error\":\"a \\\"quoted\\\" \\u003creason\\u003e\"}");
    EXPECT_EQ(loggedText("a\x1b[2Jb"), "a?[2Jb");
    // The limit of 21 includes the dots: 9 characters from the front, 3 dots and 9 from the end.
    EXPECT_EQ(loggedText(std::string(50, 'a') + std::string(50, 'b'), 21), "aaaaaaaaa...bbbbbbbbb");
}

TEST(WorldSecrets, DrawsSecretsAndSeedsOfTheirForms) {
    const std::string secret = newSecret();
    EXPECT_TRUE(isSecretText(secret));
    EXPECT_NE(secret, newSecret());
    // The third text consists of hex digits alone, yet it is refused; its first six are in upper
    // case.
    for (const char* text : {"", "abc", "ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef0123456789"}) {
        EXPECT_FALSE(isSecretText(text)) << text;
    }
    EXPECT_EQ(hexText(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    std::vector<int> seen(10, 0);
    for (int i = 0; i < 10'000; ++i) {
        const std::uint32_t value = randomBelow(10);
        // This has to stop the test, because the value is the index into the ten counters on the
        // next line.
        ASSERT_LT(value, 10U);
        ++seen[value];
    }
    // With 10,000 draws the standard deviation of a count is about 30, so 800 lies more than six
    // of them below the mean and chance alone practically never fails this.
    for (const int count : seen) {
        EXPECT_GT(count, 800);  // about 1,000 each; 800 is far out in the tail
    }
    const std::string seed = drawSeed();
    // A seed ends in a point and two decimals, as in 43200.00.
    EXPECT_EQ(seed[seed.size() - 3], '.') << seed;
}

// A take gives 0 when it is let through, else the whole seconds to wait, rounded up. The time is
// passed in, so nothing sleeps. After two takes "a" is empty; at 999 ms it has 0.999 of a take and
// must wait 1 second, at 1001 ms it has enough, and at 1002 ms only about 0.002 is left. Refused
// takes cost nothing.
TEST(WorldRateLimit, RefillsAtItsRateAndCountsEachAddressApart) {
    RateLimit limit(60, 2);  // one a second, two at once
    const auto start = RateLimit::Clock::now();
    EXPECT_EQ(limit.take("a", start), 0);
    EXPECT_EQ(limit.take("a", start), 0);
    EXPECT_EQ(limit.take("a", start), 1);
    EXPECT_EQ(limit.take("b", start), 0);
    EXPECT_EQ(limit.take("a", start + std::chrono::milliseconds{999}), 1);
    EXPECT_EQ(limit.take("a", start + std::chrono::milliseconds{1001}), 0);
    EXPECT_EQ(limit.take("a", start + std::chrono::milliseconds{1002}), 1);
    RateLimit slow(1, 1);
    EXPECT_EQ(slow.take("a", start), 0);
    EXPECT_EQ(slow.take("a", start), 60);
}

TEST(WorldIsolation, GivesTheAnswerOrSaysWhatWentWrongAndLivesOn) {
    IsolationLimits limits;
    limits.deadline = std::chrono::milliseconds{1500};
    limits.memoryBytes = std::size_t{512} << 20;
    const IsolatedResult fine = runIsolated([] { return std::string(100'000, 'x'); }, limits);
    ASSERT_TRUE(fine.output.has_value()) << fine.failure;
    EXPECT_EQ(*fine.output, std::string(100'000, 'x'));

    const IsolatedResult crashed = runIsolated(
        []() -> std::string {
            // Raised in the test's own process this would end the whole program; that the next
            // checks run at all shows the fault stayed in the isolated one.
            std::raise(SIGSEGV);
            return {};
        },
        limits);
    EXPECT_FALSE(crashed.output);
    // (AddressSanitizer turns the fault into an abort: signal 6.)
    EXPECT_TRUE(crashed.failure.starts_with("the replay crashed (signal ")) << crashed.failure;

    const IsolatedResult late = runIsolated(
        []() -> std::string {
            // The sleep is far longer than the 1.5 second deadline, so the call returns in time
            // only if the replay is cut off.
            std::this_thread::sleep_for(std::chrono::seconds{30});
            return {};
        },
        limits);
    EXPECT_FALSE(late.output);
    EXPECT_EQ(late.failure, "the replay took longer than 1500 ms");

    const IsolatedResult thrown = runIsolated([]() -> std::string { throw std::runtime_error("no"); }, limits);
    EXPECT_EQ(thrown.failure, "the replay failed: no");
}

TEST(WorldIsolation, StopsAReplayThatWantsTooMuchMemory) {
    if (!kMemoryLimitApplies) {
        GTEST_SKIP() << "AddressSanitizer's shadow memory leaves no room for a limit of the address space";
    }
    IsolationLimits limits;
    limits.memoryBytes = std::size_t{256} << 20;
    const IsolatedResult greedy = runIsolated(
        [] {
            // The strings would come to 64 times 16 MiB, or 1 GiB, against a limit of 256 MiB, so
            // an allocation fails by about the sixteenth.
            std::vector<std::string> hoard;
            for (int i = 0; i < 64; ++i) {
                hoard.emplace_back(std::size_t{16} << 20, 'x');
            }
            return std::to_string(hoard.size());
        },
        limits);
    EXPECT_FALSE(greedy.output);
    EXPECT_EQ(greedy.failure, "the replay ran out of memory");
}

// A file that cannot be opened gives an empty string here, not an error.
std::string keptRecording() {
    std::ifstream file(std::string(KAVELMIR_RECORDINGS_DIR) + "/kavelmir_43200.rec", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(WorldSubmission, ReadsTheProgramRulesAndSeed) {
    const InspectedSubmission read = inspectSubmission(keptRecording());
    ASSERT_TRUE(read.submission) << read.error;
    EXPECT_EQ(read.submission->edition, "kavelmir");
    EXPECT_EQ(read.submission->rules, 1);
    EXPECT_EQ(read.submission->seed, "43200.00");
}

// The digest depends on the seed and the keys but not on the program version or the date, which is
// how a copied game is known under another header. Each find must succeed: on a miss, replace
// throws instead of leaving the text unchanged.
TEST(WorldSubmission, GivesOneKeysDigestToCopiesOfAGameHoweverTheirHeadersDiffer) {
    const std::string original = keptRecording();
    const std::string digest = inspectSubmission(original).submission->keysDigest;
    std::string otherVersion = original;
    otherVersion.replace(otherVersion.find("kavelmir 1.0"), 12, "kavelmir 1.1");
    std::string otherDate = original;
    otherDate.replace(otherDate.find("12-05-1996"), 10, "12-06-1996");
    for (const std::string& copy : {otherVersion, otherDate}) {
        const InspectedSubmission read = inspectSubmission(copy);
        ASSERT_TRUE(read.submission) << read.error;
        EXPECT_EQ(read.submission->keysDigest, digest);
    }
    std::string otherKey = original;
    // The line breaks on both sides make the match a whole line, a key J, and not a letter inside
    // some other text.
    otherKey.replace(otherKey.find("\nJ\n"), 3, "\nS\n");
    std::string otherSeed = original;
    otherSeed.replace(otherSeed.find("43200.00"), 8, "43200.01");
    for (const std::string& game : {otherKey, otherSeed}) {
        EXPECT_NE(inspectSubmission(game).submission->keysDigest, digest);
    }
}

}  // namespace
}  // namespace kavelmir::world

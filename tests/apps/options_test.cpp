// The command line as both programs read it: the options with their values,
// shortened names, the order of the actions, and every way a command line can
// be wrong.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/options.hpp"
#include "apps/world_address.hpp"

namespace kavelmir {

namespace {

// What a command line comes to, as one text: the action and the settings, or
// the error.
std::string outcome(const std::vector<std::string_view>& arguments) {
    // The parser hands back either options or an error text, and the optional tells which. Putting
    // "error: " in front of the error lets one string comparison check success and failure alike.
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (!parsed.options) {
        return "error: " + parsed.error;
    }
    const ProgramOptions& options = *parsed.options;
    std::string text;
    // The switch has no default, so an action without a case here leaves the text without its
    // first word and its rows fail. A verify action without a file reads "verify ?", so the row
    // fails with a readable text and no empty optional is dereferenced.
    switch (options.action) {
    case ProgramAction::play: text = "play"; break;
    case ProgramAction::help: text = "help"; break;
    case ProgramAction::version: text = "version"; break;
    case ProgramAction::scores: text = "scores"; break;
    case ProgramAction::verify: text = "verify " + options.verifyFile.value_or("?"); break;
    }
    // From here the settings follow in a fixed order, whatever their order on the command line:
    // "--replay-s=3 --replay=g --score-file=s" comes out as "play file=s replay=g speed=3". A new
    // setting needs its own block here, or the tests cannot see that it was read. The verify file
    // shows up only with its action, which is why "--verify=g --help" is plain "help".
    if (options.scoreFile) {
        text += " file=" + *options.scoreFile;
    }
    if (options.palette) {
        // The optional is known to hold a value here, and any palette but vga is written as
        // terminal.
        text += options.palette == Palette::vga ? " palette=vga" : " palette=terminal";
    }
    if (options.seed) {
        // Seeds are compared in the form seedText gives them, with two decimals: 0 becomes "0.00"
        // and 43200.5 becomes "43200.50".
        text += " seed=" + seedText(*options.seed);
    }
    if (options.daily) {
        text += " daily";
    }
    if (options.recordFile) {
        text += " record=" + *options.recordFile;
    }
    if (options.replayFile) {
        text += " replay=" + *options.replayFile;
    }
    // This asks whether a speed was given, not whether it is nonzero. Speed 0 is a valid value and
    // has to appear as " speed=0".
    if (options.replaySpeed) {
        text += " speed=" + std::to_string(*options.replaySpeed);
    }
    if (options.worldUrl) {
        text += " world=" + *options.worldUrl;
    }
    if (options.submitFile) {
        text += " submit=" + *options.submitFile;
    }
    return text;
}

// Both members are views and own no text, so whatever they look at must outlive the case. String
// literals do. Tests that build their texts at run time keep them in std::string and run a loop of
// their own instead.
struct Case {
    std::vector<std::string_view> arguments;
    std::string_view expected;
};

void expectOutcomes(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // The arguments are put in brackets for the failure message, so an empty one still shows,
        // as " []", and a value with a space in it is not taken for two.
        std::string line;
        for (const std::string_view argument : c.arguments) {
            line += " [" + std::string(argument) + "]";
        }
        // EXPECT rather than ASSERT lets the remaining rows run after one has failed.
        EXPECT_EQ(outcome(c.arguments), c.expected) << "command line:" << line;
    }
}

TEST(CommandLine, OptionsAndTheirValues) {
    // The first row is an empty argument list, which means play. The program's name is not part of
    // the list the parser gets.
    expectOutcomes({
        {{}, "play"},
        {{"--help"}, "help"},
        {{"--version"}, "version"},
        {{"--scores"}, "scores"},
        {{"--score-file", "a/b.sco"}, "play file=a/b.sco"},
        {{"--score-file=a/b.sco"}, "play file=a/b.sco"},
        // The value is taken as it is, also when it looks like an option or
        // holds an "=" of its own.
        {{"--score-file", "--help"}, "play file=--help"},
        {{"--score-file=x=y"}, "play file=x=y"},
        {{"--score-file", "-"}, "play file=-"},
        {{"--palette", "vga"}, "play palette=vga"},
        {{"--palette=terminal"}, "play palette=terminal"},
        {{"--scores", "--score-file", "s"}, "scores file=s"},
        // The last of the same option counts.
        {{"--score-file=one", "--score-file=two"}, "play file=two"},
        {{"--palette=vga", "--palette=terminal"}, "play palette=terminal"},
        // "--" ends the options and allows nothing after it.
        {{"--scores", "--"}, "scores"},
    });
}

TEST(CommandLine, NamesShortenedToAnyPrefixThatNamesNoOther) {
    // An exact name wins over a longer one. "--score" begins both "--scores" and "--score-file"
    // and is ambiguous, while one more character settles it: "--scores" is complete and "--score-"
    // can only become "--score-file". Once a name is settled, messages give it in full. An
    // ambiguous one is quoted as typed, with its "=x".
    expectOutcomes({
        {{"--h"}, "help"},
        {{"--vers"}, "version"},
        {{"--scores"}, "scores"},
        {{"--score-"}, "error: option '--score-file' requires an argument"},
        {{"--score-f", "x"}, "play file=x"},
        {{"--p=vga"}, "play palette=vga"},
        {{"--s"}, "error: option '--s' is ambiguous"},
        {{"--score"}, "error: option '--score' is ambiguous"},
        {{"--score=x"}, "error: option '--score=x' is ambiguous"},
    });
}

// A verification takes its recording and nothing else of a game.
TEST(CommandLine, VerifyTakesNoOtherGameOption) {
    // "--ver" begins both "--version" and "--verify", so "--veri" is the shortest form that works.
    // Help and scores take the action over from a verification without an error, but a game
    // setting beside it is refused. The message names "--verify" first even when "--daily" was
    // typed before it.
    expectOutcomes({
        {{"--verify=game.rec"}, "verify game.rec"},
        {{"--veri", "g"}, "verify g"},
        {{"--ver"}, "error: option '--ver' is ambiguous"},
        {{"--verify="}, "error: option '--verify' needs a file name"},
        {{"--verify=g", "--help"}, "help"},
        {{"--verify=g", "--scores"}, "scores"},
        {{"--verify=g", "--seed=5"}, "error: options '--verify' and '--seed' cannot be used together"},
        {{"--daily", "--verify=g"}, "error: options '--verify' and '--daily' cannot be used together"},
        {{"--verify=g", "--replay=h"}, "error: options '--verify' and '--replay' cannot be used together"},
        {{"--verify=g", "--record=h"}, "error: options '--verify' and '--record' cannot be used together"},
        {{"--verify=g", "--score-file=s"}, "error: options '--verify' and '--score-file' cannot be used together"},
        {{"--verify=g", "--palette=vga"}, "error: options '--verify' and '--palette' cannot be used together"},
    });
}

TEST(CommandLine, SeedsDailyGamesRecordingsAndReplays) {
    // "--replay" is also the start of "--replay-speed", but as a complete name it is not
    // ambiguous. The speed may come before or after the replay it belongs to, so that dependency
    // can only be judged once the whole line has been read. Giving "--daily" twice is no conflict,
    // and of two seeds the last one counts. A seed beside "--help" is kept in the options although
    // the action is help.
    expectOutcomes({
        {{"--seed=0"}, "play seed=0.00"},
        {{"--seed", "86399.99"}, "play seed=86399.99"},
        {{"--seed=43200.5"}, "play seed=43200.50"},
        {{"--seed=1", "--seed=2"}, "play seed=2.00"},
        {{"--se=7"}, "play seed=7.00"},
        {{"--daily"}, "play daily"},
        {{"--d", "--daily"}, "play daily"},
        {{"--record=game.rec"}, "play record=game.rec"},
        {{"--record", "-"}, "play record=-"},
        {{"--rec=a", "--seed=5"}, "play seed=5.00 record=a"},
        {{"--daily", "--record", "a"}, "play daily record=a"},
        {{"--replay=game.rec"}, "play replay=game.rec"},
        {{"--replay", "g", "--replay-speed=0"}, "play replay=g speed=0"},
        {{"--replay-speed", "1000", "--replay=g"}, "play replay=g speed=1000"},
        {{"--replay-s=3", "--replay=g", "--score-file=s"}, "play file=s replay=g speed=3"},
        {{"--replay=g", "--palette=vga"}, "play palette=vga replay=g"},
        {{"--seed=3", "--help"}, "help seed=3.00"},
    });
}

TEST(CommandLine, SeedsAndReplaysThatMakeNoSenseAreRefused) {
    // A day has 24 * 60 * 60 = 86400 seconds, so 86400 is the first whole number past the range,
    // and "1.234" fails for its third decimal. Conflicts are reported even beside "--help", and
    // "--daily" is named before "--seed" in either order. 9999999999 does not fit in 32 bits and
    // must get the same message as 1001. "--rep" stays ambiguous because it begins both "--replay"
    // and "--replay-speed"; "--re" fits "--record" as well.
    expectOutcomes({
        {{"--seed=86400"}, "error: invalid argument '86400' for '--seed': use seconds since midnight, 0 to 86399.99"},
        {{"--seed=-1"}, "error: invalid argument '-1' for '--seed': use seconds since midnight, 0 to 86399.99"},
        {{"--seed", "1.234"},
         "error: invalid argument '1.234' for '--seed': use seconds since midnight, 0 to 86399.99"},
        {{"--seed="}, "error: invalid argument '' for '--seed': use seconds since midnight, 0 to 86399.99"},
        {{"--seed=noon"}, "error: invalid argument 'noon' for '--seed': use seconds since midnight, 0 to 86399.99"},
        {{"--seed"}, "error: option '--seed' requires an argument"},
        {{"--daily=yes"}, "error: option '--daily' takes no argument"},
        {{"--daily", "--seed=5"}, "error: options '--daily' and '--seed' cannot be used together"},
        {{"--seed=5", "--daily"}, "error: options '--daily' and '--seed' cannot be used together"},
        {{"--daily", "--seed=5", "--help"}, "error: options '--daily' and '--seed' cannot be used together"},
        {{"--record="}, "error: option '--record' needs a file name"},
        {{"--replay", ""}, "error: option '--replay' needs a file name"},
        {{"--replay=g", "--seed=5"}, "error: options '--replay' and '--seed' cannot be used together"},
        {{"--replay=g", "--daily"}, "error: options '--replay' and '--daily' cannot be used together"},
        {{"--replay=g", "--record=h"}, "error: options '--replay' and '--record' cannot be used together"},
        {{"--replay-speed=2"}, "error: option '--replay-speed' needs '--replay'"},
        {{"--replay=g", "--replay-speed=1001"},
         "error: invalid argument '1001' for '--replay-speed': use a whole number from 0 (as fast as it goes) to 1000"},
        {{"--replay=g", "--replay-speed=-1"},
         "error: invalid argument '-1' for '--replay-speed': use a whole number from 0 (as fast as it goes) to 1000"},
        {{"--replay=g", "--replay-speed=fast"},
         "error: invalid argument 'fast' for '--replay-speed': use a whole number from 0 (as fast as it goes) to 1000"},
        {{"--replay=g", "--replay-speed=9999999999"},
         "error: invalid argument '9999999999' for '--replay-speed': use a whole number from 0 (as fast as it goes) to "
         "1000"},
        {{"--re=g"}, "error: option '--re=g' is ambiguous"},
        {{"--rep=g"}, "error: option '--rep=g' is ambiguous"},
    });
}

// The secret goes to the world table's address: only over TLS, or in the
// clear to this machine itself.
TEST(CommandLine, WorldTablesOnlyOverHttpsOrOnThisMachine) {
    constexpr std::string_view kClear =
        "plain http:// only to this machine (127.0.0.1, [::1], localhost): the player's secret would travel in the "
        "clear";
    constexpr std::string_view kHttps = "use https://HOST[:PORT][/PATH], or http:// to this machine only";
    // The address is quoted in the error exactly as typed, not in the lower-case form an accepted
    // one is given.
    const auto refused = [](std::string_view url, std::string_view why) {
        return "error: invalid argument '" + std::string(url) + "' for '--world': " + std::string(why);
    };
    const std::vector<std::pair<std::string_view, std::string>> cases = {
        {"https://scores.example.org", "play world=https://scores.example.org"},
        {"HTTPS://Scores.Example.ORG:8443/World/", "play world=https://scores.example.org:8443/World"},
        {"http://127.0.0.1:8026", "play world=http://127.0.0.1:8026"},
        {"http://127.255.3.4/", "play world=http://127.255.3.4"},
        {"http://localhost:80", "play world=http://localhost:80"},
        {"http://[::1]:9", "play world=http://[::1]:9"},
        {"http://scores.example.org", refused("http://scores.example.org", kClear)},
        {"http://128.0.0.1", refused("http://128.0.0.1", kClear)},
        {"http://127.0.0.256", refused("http://127.0.0.256", kClear)},
        {"http://127.0.0.1.example.org", refused("http://127.0.0.1.example.org", kClear)},
        {"http://localhost.example.org", refused("http://localhost.example.org", kClear)},
        {"http://[::2]", refused("http://[::2]", kClear)},
        {"ftp://scores.example.org", refused("ftp://scores.example.org", kHttps)},
        {"scores.example.org", refused("scores.example.org", kHttps)},
        {"https://", refused("https://", kHttps)},
        {"https://a b", refused("https://a b", kHttps)},
        {"https://me:pw@scores.example.org",
         refused("https://me:pw@scores.example.org", "the address may hold no user or password")},
        {"http://x@127.0.0.1", refused("http://x@127.0.0.1", "the address may hold no user or password")},
        {"https://scores.example.org:0",
         refused("https://scores.example.org:0", "the port must be a number from 1 to 65535")},
        {"https://scores.example.org:65536",
         refused("https://scores.example.org:65536", "the port must be a number from 1 to 65535")},
        {"https://scores.example.org/?x=1",
         refused("https://scores.example.org/?x=1",
                 "the address may have a plain path, but no query, fragment or escapes")},
        {"https://scores.example.org/a%2f",
         refused("https://scores.example.org/a%2f",
                 "the address may have a plain path, but no query, fragment or escapes")},
    };
    for (const auto& [url, expected] : cases) {
        // The option string must live until outcome() returns, since the argument list only views
        // it. Joined with "=", the address stays one argument even with a space in it.
        const std::string option = "--world=" + std::string(url);
        EXPECT_EQ(outcome({option}), expected) << url;
    }
    // The file the key is kept in is named after the address, and never
    // leaves the data directory whatever the path says.
    EXPECT_EQ(parseWorldAddress("https://Scores.example.org/a/../b").keyName, "scores.example.org-443_a_.._b");
    // Brackets and colons become underscores, so "[::1]" turns into "___1_", followed by a dash
    // and the port. Slashes are replaced too, which leaves the ".." in the row above as mere
    // characters within one file name. Without a port, https counts as 443.
    EXPECT_EQ(parseWorldAddress("http://[::1]:8026").keyName, "___1_-8026");
    EXPECT_TRUE(parseWorldAddress("http://[::1]:8026").loopback);
    EXPECT_FALSE(parseWorldAddress("https://10.0.0.1").loopback);
}

TEST(CommandLine, WorldTablesAndWhatGoesWithThem) {
    // Submitting is not an action of its own: the action stays play and the file is set beside it.
    // A world table may go with a recording or with "--scores", but "--submit" may go with
    // neither. It also needs "--world", while an empty address gets the same hint as a malformed
    // one.
    expectOutcomes({
        {{"--world", "https://w.example", "--scores"}, "scores world=https://w.example"},
        {{"--world=https://w.example", "--submit=g.rec"}, "play world=https://w.example submit=g.rec"},
        {{"--wor=https://w.example", "--su", "g.rec"}, "play world=https://w.example submit=g.rec"},
        {{"--world=https://w.example", "--record=g.rec"}, "play record=g.rec world=https://w.example"},
        {{"--world=https://w.example", "--score-file=s"}, "play file=s world=https://w.example"},
        {{"--world=https://w.example", "--help"}, "help world=https://w.example"},
        {{"--world="},
         "error: invalid argument '' for '--world': use https://HOST[:PORT][/PATH], or http:// to "
         "this machine only"},
        {{"--submit=g.rec"}, "error: option '--submit' needs '--world'"},
        {{"--world=https://w.example", "--submit="}, "error: option '--submit' needs a file name"},
        {{"--world=https://w.example", "--seed=5"}, "error: options '--world' and '--seed' cannot be used together"},
        {{"--world=https://w.example", "--daily"}, "error: options '--world' and '--daily' cannot be used together"},
        {{"--world=https://w.example", "--replay=g"},
         "error: options '--world' and '--replay' cannot be used together"},
        {{"--world=https://w.example", "--submit=g", "--record=h"},
         "error: options '--submit' and '--record' cannot be used together"},
        {{"--world=https://w.example", "--submit=g", "--scores"},
         "error: options '--submit' and '--scores' cannot be used together"},
    });
}

// A message shows 120 bytes of an argument or a value at most: its start and
// its end, the middle cut out, whatever the option.
TEST(CommandLine, LongArgumentsLoseTheirMiddleInMessages) {
    // 58 bytes on each side and three dots make 119. With 59 on each side it would be 121, one
    // over the limit.
    const std::string ones(58, '1');
    const std::string twos(58, '2');
    const std::string cut = ones + "..." + twos;
    // The first half is ones and the second half twos, so the expected text shows which end each
    // kept part came from.
    const std::string value = std::string(50'000, '1') + std::string(50'000, '2');
    const std::string seed = "--seed=" + value;
    const std::string palette = "--palette=" + value;
    const std::string speed = "--replay-speed=" + value;
    const std::string unknown = "--" + value;
    const std::string ambiguous = "--re=" + value;
    // Exactly 120 bytes, the longest value shown whole. The limit applies to the quoted value
    // alone: with "--seed=" in front the argument has 127 bytes and still nothing is cut.
    const std::string fits = std::string(60, '1') + std::string(60, '2');
    const std::string fitsSeed = "--seed=" + fits;
    // One byte more, 121, and the cut sets in. The last 58 bytes are then 57 twos and the 3.
    const std::string oneOver = fits + "3";
    const std::string oneOverSeed = "--seed=" + oneOver;
    const std::string hint = ": use seconds since midnight, 0 to 86399.99";
    // Where the whole argument is quoted, its dashes and name count towards the 58 bytes at the
    // start: "--" leaves room for 56 ones, "--re=" for 53. The bare value has no dashes and so is
    // an unexpected argument, not an unknown option.
    const std::string cases[][2] = {
        {seed, "error: invalid argument '" + cut + "' for '--seed'" + hint},
        {palette, "error: invalid argument '" + cut + "' for '--palette': use vga or terminal"},
        {speed, "error: invalid argument '" + cut +
                    "' for '--replay-speed': use a whole number from 0 (as fast as it goes) to 1000"},
        {value, "error: unexpected argument '" + cut + "'"},
        {unknown, "error: unrecognized option '--" + std::string(56, '1') + "..." + twos + "'"},
        {ambiguous, "error: option '--re=" + std::string(53, '1') + "..." + twos + "' is ambiguous"},
        {fitsSeed, "error: invalid argument '" + fits + "' for '--seed'" + hint},
        {oneOverSeed, "error: invalid argument '" + ones + "..." + std::string(57, '2') + "3' for '--seed'" + hint},
    };
    for (const auto& [argument, expected] : cases) {
        // Only the first 20 bytes go into the failure note, as some of these arguments are over
        // 100,000 bytes long.
        EXPECT_EQ(outcome({argument}), expected) << argument.substr(0, 20);
    }
}

TEST(CommandLine, HelpWinsThenVersionThenScores) {
    // The action goes by rank and not by position, so each order of the same options gives the
    // same answer. Settings beside a winning action are still read and kept, as the version row
    // with its file and palette shows.
    expectOutcomes({
        {{"--scores", "--version", "--help"}, "help"},
        {{"--version", "--help"}, "help"},
        {{"--help", "--version"}, "help"},
        {{"--scores", "--version"}, "version"},
        {{"--version", "--scores"}, "version"},
        {{"--version", "--scores", "--palette=vga", "--score-file=f"}, "version file=f palette=vga"},
        {{"--palette", "vga", "--scores"}, "scores palette=vga"},
    });
}

TEST(CommandLine, WrongCommandLinesNameTheirFirstFault) {
    // There are no one-letter options, so "-h" is unknown, while a lone "-" counts as a plain
    // argument. The empty name in "--=x" would be a prefix of every option, yet it is unrecognized
    // rather than ambiguous. An empty value is still a value: "--vers=" is refused for having one,
    // and "--score-file=" gets another message than "--score-file" with nothing after it. Palette
    // names are matched by case.
    expectOutcomes({
        {{"--foo"}, "error: unrecognized option '--foo'"},
        {{"--foo=1"}, "error: unrecognized option '--foo=1'"},
        {{"--helpx"}, "error: unrecognized option '--helpx'"},
        {{"-h"}, "error: unrecognized option '-h'"},
        {{"-"}, "error: unexpected argument '-'"},
        {{"---help"}, "error: unrecognized option '---help'"},
        {{"--=x"}, "error: unrecognized option '--=x'"},
        {{"game"}, "error: unexpected argument 'game'"},
        {{"--scores", "extra"}, "error: unexpected argument 'extra'"},
        {{"--", "--help"}, "error: unexpected argument '--help'"},
        {{"--", "--"}, "error: unexpected argument '--'"},
        {{"--help=yes"}, "error: option '--help' takes no argument"},
        {{"--vers="}, "error: option '--version' takes no argument"},
        {{"--score-file"}, "error: option '--score-file' requires an argument"},
        {{"--palette"}, "error: option '--palette' requires an argument"},
        {{"--score-file="}, "error: option '--score-file' needs a file name"},
        {{"--score-file", ""}, "error: option '--score-file' needs a file name"},
        {{"--palette=ega"}, "error: invalid argument 'ega' for '--palette': use vga or terminal"},
        {{"--palette", "VGA"}, "error: invalid argument 'VGA' for '--palette': use vga or terminal"},
        {{"--palette="}, "error: invalid argument '' for '--palette': use vga or terminal"},
        // A wrong argument is wrong also next to --help.
        {{"--help", "--foo"}, "error: unrecognized option '--foo'"},
        {{"--bad", "--worse"}, "error: unrecognized option '--bad'"},
    });
}

TEST(CommandLine, AnswersNameTheProgram) {
    const ProgramInfo program{"gravolta", "Bikes."};
    // KAVELMIR_VERSION has to be a string literal, because it is joined with its neighbours at
    // compile time.
    EXPECT_EQ(versionText(program), "gravolta " KAVELMIR_VERSION "\n");
    const std::string usage = usageText(program);
    EXPECT_TRUE(usage.starts_with("Usage: gravolta [OPTION]...\nBikes.\n")) << usage;
    for (const std::string_view option :
         {"  --scores ", "  --score-file=PATH ", "  --palette=vga|terminal ", "  --seed=S ", "  --daily ",
          "  --record=FILE ", "  --replay=FILE ", "  --replay-speed=N ", "  --help ", "  --version "}) {
        // The newline in front ties the option to the start of a line, so a mention inside another
        // option's description does not count. The space at the end makes sure the name and its
        // placeholder end there.
        EXPECT_NE(usage.find(std::string("\n") + std::string(option)), std::string::npos) << option;
    }
    std::size_t start = 0;
    while (start < usage.size()) {
        const std::size_t end = usage.find('\n', start);
        // This must be an ASSERT. Without a line end, end would be npos, end + 1 would wrap round
        // to 0, and the loop would start over for good.
        ASSERT_NE(end, std::string::npos) << "the usage ends without a line end";
        // The length leaves out the newline. 79 columns fit a terminal of 80 without wrapping.
        EXPECT_LE(end - start, 79U) << usage.substr(start, end - start);
        start = end + 1;
    }
}

TEST(CommandLine, ErrorLinesCannotSteerTheTerminal) {
    const ProgramInfo program{"kavelmir", ""};
    // With true as the last argument the line ends in a hint to try --help, under the program's
    // own name. With false, as for the file error below, there is none.
    EXPECT_EQ(errorLine(program, "unrecognized option '--x'", true),
              "kavelmir: unrecognized option '--x' (try 'kavelmir --help')\n");
    EXPECT_EQ(errorLine(program, "scores.bin: Permission denied", false), "kavelmir: scores.bin: Permission denied\n");
    // Control bytes, DEL and the C1 controls in UTF-8 are escaped; printable
    // UTF-8 (an accented letter, a box character) stays as it is.
    EXPECT_EQ(errorLine(program, "\x1b[2J\x1b]0;owned\x07\n\r\x7f", false),
              "kavelmir: \\x1b[2J\\x1b]0;owned\\x07\\x0a\\x0d\\x7f\n");
    // The literals are split after "\x9b" because a hex escape takes in every hex digit that
    // follows, and the "2" would become part of it. The bytes c2 9b and c2 85 are the C1 controls
    // U+009B and U+0085 in UTF-8 and are escaped byte by byte, while c3 a9 and e2 95 90 are
    // printable and pass unchanged.
    EXPECT_EQ(errorLine(program,
                        "\xc2\x9b"
                        "2J \xc2\x85 \xc3\xa9 \xe2\x95\x90",
                        false),
              "kavelmir: \\xc2\\x9b2J \\xc2\\x85 \xc3\xa9 \xe2\x95\x90\n");
    // Bytes that are no UTF-8 at all: a lone 8-bit CSI, a cut-off character.
    EXPECT_EQ(errorLine(program,
                        "\x9b"
                        "2J \xe2\x95",
                        false),
              "kavelmir: \\x9b2J \\xe2\\x95\n");
}

}  // namespace

}  // namespace kavelmir

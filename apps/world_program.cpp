/*
 * Plays the day's world game and sends its recording to the table, sends an earlier recording
 * again, or prints the day's board. For a new game the order is fixed: the table's day and seed,
 * the data directory, the player's key, the game, then the sending and the wait for a verdict.
 * Helpers that can fail return nothing and fill a shared error line, which the caller turns into
 * exit status 1. Fields of the table's answers are checked for type before use, and its free text
 * is escaped or converted before it is shown.
 */
#include "apps/world_program.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "apps/program_output.hpp"
#include "apps/world_address.hpp"
#include "apps/world_http.hpp"
#include "apps/world_key.hpp"
#include "console/cp437.hpp"
#include "console/utf8.hpp"
#include "engine/high_scores.hpp"
#include "engine/high_scores/file/record.hpp"
#include "engine/recording/seed.hpp"

namespace kavelmir {

namespace {

using Json = nlohmann::json;

// How long the verification of a game sent is waited for before the player
// is told to look again later.
constexpr int kLooksAtAQueuedGame = 12;
// Eleven pauses lie between twelve looks, so a queued game is waited for about 5.5 seconds, plus
// the time of the requests.
constexpr std::chrono::milliseconds kPauseBetweenLooks{500};
constexpr std::size_t kLongestShownReason = 200;
// A recording is about a kilobyte; the table itself says when one is too large.
constexpr std::size_t kLargestRecordingSent = std::size_t{1} << 20U;
// Well above the 30 characters of a name, so a line cut at this length is still refused as too
// long and not taken as a shorter name.
constexpr std::size_t kLongestNameLine = 256;
constexpr std::size_t kLongestShownPath = 120;

// A path in a message: a very long one loses its middle, never the reason.
std::string shownPath(std::string_view path) { return cutInTheMiddle(path, kLongestShownPath); }

// Passed to nearly all helpers below. The program is held by reference, so it must outlive this
// struct.
struct World {
    const ProgramInfo& program;
    WorldAddress address;
    std::string edition;  // the program's name: "kavelmir"
};

// Lets a caller report and leave in one statement, always with status 1.
int fail(const World& world, const std::string& message) {
    writeError(world.program, message);
    return 1;
}

// The command that does it again, for the hints the player is given.
std::string command(const World& world, std::string_view more) {
    // `more` brings its own leading blank. The address is the tidied one, so the hint may differ
    // from what was typed in case or in slashes at the end.
    return std::string(world.program.name) + " --world=" + world.address.base + std::string(more);
}

std::string unreachable(const World& world, const HttpAnswer& answer) {
    return "cannot reach the world table at " + world.address.base + ": " + answer.failure;
}

// Every byte of a text the table sent (a name) as its PC character, as the
// high-score listing shows the names of a table: nothing of it reaches the
// terminal as a control.
std::string asPcCharacters(std::string_view text) {
    std::string shown;
    for (const char byte : text) {
        // Through an unsigned byte, since a plain char may be negative: 0x82 must arrive as 130,
        // which is "é" in code page 437.
        shown += cp437ToUtf8(static_cast<std::uint8_t>(byte));
    }
    return shown;
}

std::optional<Json> jsonObject(const HttpAnswer& answer) {
    // The last argument turns exceptions off: text that is not JSON gives a discarded value.
    // Arrays and bare values are refused as well, so the field helpers can count on an object.
    Json parsed = Json::parse(answer.body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<std::string> stringField(const Json& object, const char* key) {
    const auto found = object.find(key);
    // A missing field and one of another type are treated alike; asking for a string without this
    // test would throw on a number.
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

std::optional<std::int64_t> integerField(const Json& object, const char* key, std::int64_t least, std::int64_t most) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) {
        return std::nullopt;
    }
    // The library keeps parsed numbers without a minus sign as unsigned. One above INT64_MAX would
    // turn negative if it were cast first, so it is compared as unsigned; `most` must therefore
    // not be negative.
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(most)) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(value);
    }
    const auto value = found->get<std::int64_t>();
    return value < least || value > most ? std::nullopt : std::optional<std::int64_t>(value);
}

bool boolField(const Json& object, const char* key) {
    const auto found = object.find(key);
    // A field that is missing or no boolean counts as false.
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

// The table's own word on an answer that is not the one hoped for: its
// `error` line, shown safely, or the status alone.
std::string tableSays(const HttpAnswer& answer) {
    std::string reason;
    if (const std::optional<Json> object = jsonObject(answer)) {
        reason = stringField(*object, "error").value_or("");
    }
    std::string line = "the world table answered " + std::to_string(answer.status);
    if (!reason.empty()) {
        // Escaped first and cut afterwards, so the limit holds for the text as shown, in which an
        // escape may be longer than the character it replaces.
        line += ": " + cutInTheMiddle(escapedControls(reason), kLongestShownReason);
    }
    // With a Retry-After of 30 the line ends in "(try again in 30 seconds)".
    if (answer.status == 429 && !answer.retryAfter.empty()) {
        line += " (try again in " + answer.retryAfter + " seconds)";
    }
    return line;
}

// Checks the shape only, so "2026-99-99" passes. That is enough to keep a slash or other stray
// character out of the request path and the file name the day is put into.
bool isDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) {
            return false;
        }
    }
    return true;
}

struct WorldDay {
    std::string day;  // "2026-12-26"
    Seed seed;
};

// Today's day and seed of the program's edition, or the line that says why not.
std::optional<WorldDay> today(const World& world, std::string& error) {
    const HttpAnswer answer = sendRequest(world.address, getRequest("/v1/daily/today?edition=" + world.edition));
    if (!answer.failure.empty()) {
        error = unreachable(world, answer);
        return std::nullopt;
    }
    if (answer.status != 200) {
        error = tableSays(answer);
        return std::nullopt;
    }
    // Each step gives nothing when the one before it did, so the single test below covers a broken
    // body, a missing field and a seed that does not parse.
    const std::optional<Json> object = jsonObject(answer);
    const std::optional<std::string> day = object ? stringField(*object, "day") : std::nullopt;
    const std::optional<std::string> seedText = object ? stringField(*object, "seed") : std::nullopt;
    const std::optional<Seed> seed = seedText ? parseSeed(*seedText) : std::nullopt;
    if (!day || !isDay(*day) || !seed) {
        error = "the world table at " + world.address.base + " gave no day and seed";
        return std::nullopt;
    }
    return WorldDay{*day, *seed};
}

// A line typed on standard input, without its end; nothing at its end.
std::optional<std::string> readLine() {
    std::string line;
    char c = 0;
    for (;;) {
        // One byte at a time, so nothing after the line end is taken from later readers of
        // standard input.
        const ssize_t n = retryInterrupted([&] { return ::read(STDIN_FILENO, &c, 1); });
        if (n <= 0) {
            return line.empty() ? std::nullopt : std::optional<std::string>(line);
        }
        if (c == '\n') {
            break;
        }
        // Characters past the limit are read but dropped, so the rest of an overlong line does not
        // become the answer to the next question.
        if (line.size() < kLongestNameLine) {
            line += c;
        }
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

// The name and secret for the table: the kept ones, or a name the player
// claims now (asked on the terminal before the game), kept at `keyPath`.
std::optional<WorldKey> playerKey(const World& world, const std::string& keyPath, std::string& error) {
    KeptKey kept = readWorldKey(keyPath);
    // Only a missing file leads on to the question. A key file that is damaged or cannot be read
    // ends here with its error, so no second name is claimed in its place.
    if (kept.key || !kept.error.empty()) {
        error = kept.error;
        return kept.key;
    }
    for (;;) {
        if (writeAnswer(world.program, "Your name on the world table at " + world.address.base +
                                           " (1 to 30 characters, kept with its secret in " + shownPath(keyPath) +
                                           "): ") != 0) {
            error = "the question for a name could not be written";
            return std::nullopt;
        }
        const std::optional<std::string> name = readLine();
        if (!name) {
            error = "no name was given for the world table";
            return std::nullopt;
        }
        // Checked before anything is sent, so a mistyped name costs no request. It also leaves
        // only ASCII, and the JSON writer below would throw on text that is not valid UTF-8.
        if (!isWorldName(*name)) {
            (void)writeAnswer(world.program,
                              "A name has 1 to 30 letters, digits or signs, and no blank at either end.\n");
            continue;
        }
        const HttpAnswer answer =
            sendRequest(world.address, postRequest("/v1/players", Json{{"name", *name}}.dump(), "application/json"));
        if (!answer.failure.empty()) {
            error = unreachable(world, answer);
            return std::nullopt;
        }
        // These two answers concern the name, so the player is asked for another. Any other status
        // but 201 ends the attempt, since a new name would not help.
        if (answer.status == 409 || answer.status == 400) {
            (void)writeAnswer(world.program, "That name cannot be had: " + tableSays(answer) + ".\n");
            continue;
        }
        const std::optional<Json> object = jsonObject(answer);
        const std::optional<std::string> secret = object ? stringField(*object, "secret") : std::nullopt;
        if (answer.status != 201) {
            error = tableSays(answer);
            return std::nullopt;
        }
        // The secret is outside input and goes into a key file and a header, so it must pass the
        // same test as one read back from disk.
        if (!secret || !isWorldSecret(*secret)) {
            error = "the world table at " + world.address.base + " gave no secret for the name";
            return std::nullopt;
        }
        const WorldKey key{*name, *secret};
        // Kept before the game starts: the table gives the secret in this answer, and without it
        // the game could not be sent under this name.
        error = writeWorldKey(keyPath, key);
        if (!error.empty()) {
            return std::nullopt;
        }
        return key;
    }
}

std::optional<std::string> fileText(const std::string& path, std::string& error) {
    ReadFile read = readOwnFile(path, kLargestRecordingSent, "is far too large to be a recording");
    // A missing file is no error to the reader, but it is one here, as the player named the file
    // or has just played into it. It gets the system's text for ENOENT; when the text was read,
    // the error becomes empty.
    error = read.text || !read.error.empty() ? read.error : shownPath(path) + ": " + std::strerror(ENOENT);
    // A member of a local is not moved by a plain return, and a recording may be up to 1 MiB.
    return std::move(read.text);
}

std::string money(std::int64_t amount) {
    // The minus goes before the dollar sign: -250 gives "-$250". Amounts come from a field limited
    // to 32 bits, so turning the sign cannot overflow.
    return (amount < 0 ? "-$" : "$") + std::to_string(amount < 0 ? -amount : amount);
}

// What became of a game the table took: looked at until it is verified or
// rejected, or for a few seconds while it waits.
int reportRun(const World& world, std::int64_t run, const std::string& path) {
    const std::string runPath = "/v1/runs/" + std::to_string(run);
    for (int look = 1;; ++look) {
        const HttpAnswer answer = sendRequest(world.address, getRequest(runPath));
        if (!answer.failure.empty()) {
            // The game has reached the table by now, so the hint speaks of looking up its place
            // and not of a game still to be sent.
            return fail(world, unreachable(world, answer) + "; the game was sent, and " + command(world, " --submit=") +
                                   path + " shows its place later");
        }
        const std::optional<Json> object = jsonObject(answer);
        const std::optional<std::string> state = object ? stringField(*object, "state") : std::nullopt;
        // A body without a state ends the wait even with status 200, so a malformed answer is not
        // asked for again and again.
        if (answer.status != 200 || !state) {
            return fail(world, answer.status != 200 ? tableSays(answer) : "the world table gave no state for the game");
        }
        const std::string reason =
            cutInTheMiddle(escapedControls(stringField(*object, "reason").value_or("")), kLongestShownReason);
        // Looks 1 to 11 pause and ask again; the twelfth prints how to look later. A game still
        // queued is no failure: the result is that of writing the message.
        if (*state == "queued") {
            if (look < kLooksAtAQueuedGame) {
                std::this_thread::sleep_for(kPauseBetweenLooks);
                continue;
            }
            std::string text = "The world game is queued for verification";
            if (!reason.empty()) {
                text += " (" + reason + ")";
            }
            text += ". Its place later: " + command(world, " --submit=");
            text += escapedControls(path);
            text += "\n";
            return writeAnswer(world.program, text);
        }
        if (*state == "rejected") {
            return fail(world, "the world table rejected the game in " + shownPath(path) + ": " + reason);
        }
        // Any state but the three known ones is an error, so an unexpected word cannot pass for a
        // verified game.
        if (*state != "verified") {
            return fail(world, "the world table gave no state for the game");
        }
        // Missing fields do not stop the report: a text becomes empty and a net worth that is
        // absent or out of range is shown as $0.
        const std::string day = stringField(*object, "day").value_or("");
        const std::string player = asPcCharacters(stringField(*object, "player").value_or(""));
        const std::optional<std::int64_t> worth = integerField(*object, "net_worth", INT32_MIN, INT32_MAX);
        const std::optional<std::int64_t> place = integerField(*object, "place", 1, INT32_MAX);
        const std::string end = escapedControls(stringField(*object, "end").value_or(""));
        std::string text = "The world game of " + player + " is verified: net worth " + money(worth.value_or(0)) +
                           (boolField(*object, "dead") ? ", dead" : "") + ".\n";
        // A place is shown only when the table says the game counts and also gives a usable place.
        // Otherwise the end reported for the game picks one of the two explanations.
        if (boolField(*object, "counted") && place) {
            text += "Place " + std::to_string(*place) + " on the world board of " + escapedControls(day) +
                    ". The board: " + command(world, " --scores") + "\n";
        } else if (end == "ran-out" || end == "cut") {
            text += "The game did not end, so it is not on the board.\n";
        } else {
            text += "It is not on the board: a player's first ended game of the day, on the day's seed, counts.\n";
        }
        return writeAnswer(world.program, text);
    }
}

// Sends the recording in `path` with the player's secret and tells what came
// of it; where it could not be sent, the file is there to send again later.
int submitRecording(const World& world, const WorldKey& key, const std::string& path) {
    std::string error;
    // Read anew from disk, also right after a game, so sending at once and sending later take the
    // same way.
    std::optional<std::string> text = fileText(path, error);
    if (!text) {
        return fail(world, error);
    }
    // Built once for the failures in which sending the same file again makes sense; it begins with
    // ";" because it follows the reason.
    const std::string later =
        "; the game is kept in " + shownPath(path) + ": send it later with " + command(world, " --submit=") + path;
    // The text is moved into the request and is gone afterwards; the file on disk is what a later
    // attempt uses.
    const HttpAnswer answer =
        sendRequest(world.address, postRequest("/v1/runs", std::move(*text), "text/plain", key.secret));
    if (!answer.failure.empty()) {
        return fail(world, unreachable(world, answer) + later);
    }
    // Both statuses are handled alike: the run number in the body leads to the report, and without
    // one there is nothing to ask about.
    if (answer.status == 202 || answer.status == 200) {
        const std::optional<Json> object = jsonObject(answer);
        const std::optional<std::int64_t> run = object ? integerField(*object, "run", 1, INT64_MAX) : std::nullopt;
        if (!run) {
            return fail(world, "the world table took the game but gave no run for it" + later);
        }
        return reportRun(world, *run, path);
    }
    if (answer.status == 401) {
        return fail(world, "the world table does not take the secret kept for " + asPcCharacters(key.name) + later);
    }
    // Too many requests or trouble at the table may pass, so 429 and from 500 up get the hint to
    // send later. A status such as 400 gets only the file's name.
    const bool tryAgain = answer.status == 429 || answer.status >= 500;
    return fail(world, tableSays(answer) + (tryAgain ? later : " for the game in " + shownPath(path)));
}

// A new file's name in `directory` for the world game of `day`.
std::string recordingPath(const World& world, const std::string& directory, const std::string& day) {
    const std::string stem = directory + "/" + world.edition + "-world-" + day;
    std::string path = stem + ".rec";
    // "kavelmir-world-2026-12-26.rec" comes first, then "-2.rec", "-3.rec" and so on, so an
    // earlier game of the day is not chosen again. The name is only picked here; no file is made.
    for (int copy = 2; ::access(path.c_str(), F_OK) == 0; ++copy) {
        path = stem + "-" + std::to_string(copy) + ".rec";
    }
    return path;
}

int printBoard(const World& world) {
    std::string error;
    // The table is asked which day it is, so the board does not depend on the local clock. No key
    // is needed to read it.
    const std::optional<WorldDay> day = today(world, error);
    if (!day) {
        return fail(world, error);
    }
    const HttpAnswer answer =
        sendRequest(world.address,
                    getRequest("/v1/daily/" + day->day + ".sco?edition=" + world.edition, "application/octet-stream"));
    if (!answer.failure.empty()) {
        return fail(world, unreachable(world, answer));
    }
    if (answer.status != 200) {
        return fail(world, tableSays(answer));
    }
    ScoreFileBytes bytes{};
    // The copy below takes exactly this many bytes, so a shorter body must be stopped first or it
    // would be read past its end. A longer one is no table either.
    if (answer.body.size() != bytes.size()) {
        return fail(world, "the world table's board of " + day->day + " is no table of " +
                               std::to_string(bytes.size()) + " bytes");
    }
    std::memcpy(bytes.data(), answer.body.data(), bytes.size());
    const std::string listing = highScoreListing(decodeHighScoreTable(bytes));
    return writeAnswer(world.program, "The world board of " + day->day + " at " + world.address.base + ":\n" +
                                          (listing.empty() ? std::string("no scores yet\n") : listing));
}

}  // namespace

// `options.worldUrl` must be set, as it is read without a test. The board is handled first because
// it needs neither a directory nor a name.
int runWorld(const ProgramInfo& program, const ProgramOptions& options, const PlayWithOptions& play) {
    const World world{program, parseWorldAddress(*options.worldUrl), std::string(program.name)};
    if (options.action == ProgramAction::scores) {
        return printBoard(world);
    }
    // The table first: without it nothing is asked, made or played.
    std::string error;
    // A recording sent again needs no day or seed, so the table is not asked for them; `day` is
    // then empty and must not be used before the return below.
    const std::optional<WorldDay> day = options.submitFile ? std::nullopt : today(world, error);
    if (!options.submitFile && !day) {
        return fail(world, error);
    }
    const std::optional<std::string> directory = worldDataDirectory(error);
    if (!directory) {
        return fail(world, error);
    }
    // The key name holds host, port and path, so each such address has its own file. A question
    // for a name comes before the game, when nothing can yet be lost by leaving.
    const std::optional<WorldKey> key =
        playerKey(world, *directory + "/world-" + world.address.keyName + ".key", error);
    if (!key) {
        return fail(world, error);
    }
    if (options.submitFile) {
        return submitRecording(world, *key, *options.submitFile);
    }
    // The game gets a copy without the table's address but with the day's seed and a file to
    // record to. A file the player named is used in place of the one picked in the data directory.
    ProgramOptions game = options;
    game.worldUrl.reset();
    game.seed = day->seed;
    game.recordFile = options.recordFile.value_or(recordingPath(world, *directory, day->day));
    const int status = play(game);
    struct stat recorded {};
    // Whether there is something to send is judged by the file and not by the status, so a
    // recording is sent even when the game ended with an error.
    if (::stat(game.recordFile->c_str(), &recorded) != 0) {
        return status;  // nothing was played: no terminal, or the high-score file stopped it
    }
    const int sent = submitRecording(world, *key, *game.recordFile);
    // A failed game outranks the result of sending; after a good one, the sending decides the exit
    // status.
    return status != 0 ? status : sent;
}

}  // namespace kavelmir

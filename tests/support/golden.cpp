/*
 * Reads recorded cases from JSON and reports how a replayed game departs from them. loadGoldenCase
 * turns a file into a scenario and its expected outcome; once the scenario has been played,
 * goldenDifferences compares screen, cursor, state figures and score file, while
 * waitingDifferences replays it with one more key at a time to learn what kind of wait it ended
 * at. Both return messages, an empty list meaning agreement, whereas a malformed case makes
 * loading throw.
 */
#include "support/golden.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "console/cp437.hpp"
#include "support/gun_letters.hpp"
#include "support/screen_text.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace fs = std::filesystem;

namespace {

// The cells of a UTF-8 row: one code point each.
std::vector<std::string> utf8Cells(const std::string& row) {
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < row.size();) {
        const auto lead = static_cast<unsigned char>(row[i]);
        // The lead byte tells the length of the sequence: 0x41 stands alone, 0xC3 starts two bytes
        // and 0xE2 three. This holds only while i rests on a lead byte, which valid UTF-8 ensures.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        cells.push_back(row.substr(i, length));
        i += length;
    }
    return cells;
}

// The first column (from 1) of the run of '?' that reaches the row's end;
// one past the row when there is none. A '?' inside a text is a question
// mark like any other character.
std::size_t firstUnknownColumn(const std::vector<std::string>& cells) {
    // Walks back from the end: 80 cells of which the last five are '?' stop at 75 and give 76. A
    // row without such a run gives 81, and one made of nothing else gives 1.
    std::size_t column = cells.size();
    while (column > 0 && cells[column - 1] == "?") {
        --column;
    }
    return column + 1;
}

std::vector<std::string> splitOnBlanks(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// A case names its theme by the program that shows it.
const Theme& themeOfProgram(const std::string& program) {
    if (program == "gravolta") {
        return kGravoltaTheme;
    }
    if (program == "kavelmir") {
        return kKavelmirTheme;
    }
    throw std::runtime_error("unknown theme '" + program + "': name the program, gravolta or kavelmir");
}

std::optional<std::string> optionalBytes(const JsonValue& hex) {
    // Null means there is no file, which stays distinct from a file that holds no bytes.
    if (hex.isNull()) {
        return std::nullopt;
    }
    return bytesFromHex(hex.string);
}

// The figures of the game state that a case can name.
struct Figure {
    const char* name;
    // Gives text for numbers, gun letters and dates alike, so one string comparison serves every
    // figure.
    std::function<std::string(const GameState&)> read;
};

const std::vector<Figure>& stateFigures() {
    // Static, so each call returns the same vector. goldenDifferences compares iterators taken
    // from separate calls, which is valid only within one container.
    static const std::vector<Figure> figures = {
        {"cash", [](const GameState& g) { return std::to_string(g.cash); }},
        {"bank", [](const GameState& g) { return std::to_string(g.bank); }},
        {"debt", [](const GameState& g) { return std::to_string(g.debt); }},
        {"health", [](const GameState& g) { return std::to_string(g.health); }},
        {"freeSpace", [](const GameState& g) { return std::to_string(g.freeSpace); }},
        {"carried", [](const GameState& g) { return std::to_string(g.carried); }},
        {"heat", [](const GameState& g) { return std::to_string(g.heat); }},
        {"location", [](const GameState& g) { return std::to_string(g.location); }},
        {"guns", [](const GameState& g) { return gunLetters(g.guns); }},
        {"dateText", [](const GameState& g) { return dateText(g); }},
    };
    return figures;
}

std::string expectedFigure(const JsonValue& value) {
    // Converted to a whole number first, so that 2000 becomes "2000", the form in which the
    // integer fields of the state are printed.
    if (value.kind == JsonValue::Kind::number) {
        return std::to_string(static_cast<std::int64_t>(value.number));
    }
    return value.string;
}

void compareRows(const GoldenCase& expected, const Frame& screen, std::vector<std::string>& out) {
    for (int row = 1; row <= kScreenRows; ++row) {
        const std::vector<std::string> cells = utf8Cells(expected.rows[static_cast<std::size_t>(row - 1)]);
        const std::vector<std::string>& colours = expected.colours[static_cast<std::size_t>(row - 1)];
        // A row of the wrong width is reported and skipped, because the loop below indexes both
        // lists up to column 80.
        if (cells.size() != kScreenColumns || colours.size() != kScreenColumns) {
            out.push_back("row " + std::to_string(row) + " of the case is not 80 cells wide");
            continue;
        }
        const std::size_t unknownFrom = firstUnknownColumn(cells);
        std::string textDiffs;
        std::string colourDiffs;
        for (int column = 1; column <= kScreenColumns; ++column) {
            const auto index = static_cast<std::size_t>(column - 1);
            // From the first unknown column to the row's end neither text nor colour is compared.
            // With unknownFrom at 76, column 75 is the last one checked; at 81 the whole row is.
            if (index + 1 >= unknownFrom) {
                break;
            }
            const Cell& cell = screen.at(row, column);
            // The screen holds code page 437 bytes and the case UTF-8, so the cell is converted
            // before the two are compared.
            const std::string shown = cp437ToUtf8(cell.ch);
            if (shown != cells[index]) {
                textDiffs += " " + std::to_string(column);
            }
            const std::string code = colourCode(cell.attr);
            const std::string& wanted = colours[index];
            // Nobody sees the foreground of a blank: compare its background and blinking only.
            const bool blank = cells[index] == " " && shown == " ";
            // Dropping the first character drops the foreground, so "07" and "57" agree on a
            // blank. If just one side is blank the full codes are compared. The wanted code has at
            // least one character, since splitOnBlanks yields no empty words.
            const bool same = blank ? code.substr(1) == wanted.substr(1) : code == wanted;
            if (!same) {
                colourDiffs += " " + std::to_string(column) + "(" + code + " for " + wanted + ")";
            }
        }
        // Differences are gathered by row, so a shifted text gives one message with both versions
        // and not one for each column.
        if (!textDiffs.empty()) {
            out.push_back("row " + std::to_string(row) + " text differs at columns" + textDiffs + "\n  shown:    |" +
                          rowText(screen, row) + "|\n  expected: |" + expected.rows[static_cast<std::size_t>(row - 1)] +
                          "|");
        }
        if (!colourDiffs.empty()) {
            out.push_back("row " + std::to_string(row) + " colours differ at" + colourDiffs);
        }
    }
}

// Keys to try on the wait a case ends at: each of `taken` must move the game
// on, each of `ignored` must leave it as it was.
struct KeyProbes {
    std::vector<std::string> taken;
    std::vector<std::string> ignored;
};

// The explicit length keeps the leading NUL, which would otherwise end the string at once.
const std::string kUpKey("\0H", 2);

// Each letter of `set` in both cases; then every other letter, a digit, the
// space bar, Enter, Esc and a cursor key, none of which such a wait takes.
KeyProbes letterProbes(const std::string& set) {
    // The set is expected in capitals, because the search for letters to ignore is case-sensitive
    // and runs from A to Z. "YN" gives Y, y, N and n as taken, and the other 24 capitals plus five
    // further keys as ignored.
    KeyProbes probes;
    for (const char letter : set) {
        probes.taken.emplace_back(1, letter);
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF.
        probes.taken.emplace_back(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter))));
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (set.find(letter) == std::string::npos) {
            probes.ignored.emplace_back(1, letter);
        }
    }
    probes.ignored.insert(probes.ignored.end(), {"1", " ", "\r", "\x1b", kUpKey});
    return probes;
}

// The keys that tell the kinds of wait apart: SPACE alone ends a pause, a
// set of letters a question, digits fill an amount that Enter or Esc ends,
// the digits 1 to 6 choose a destination.
std::optional<KeyProbes> probesFor(const std::vector<std::string>& waitingFor) {
    // An empty list gives an empty kind, which matches no case below and ends as nullopt.
    const std::string kind = waitingFor.empty() ? std::string() : waitingFor[0];
    if (kind == "space" && waitingFor.size() == 1) {
        return KeyProbes{{" "}, {"x", "1", "\r", "\x1b", kUpKey}};
    }
    // The one kind with a second part, the letters that the question accepts.
    if (kind == "keys" && waitingFor.size() == 2) {
        return letterProbes(waitingFor[1]);
    }
    if (kind == "play_again" && waitingFor.size() == 1) {
        return letterProbes("YN");
    }
    if (kind == "amount" && waitingFor.size() == 1) {
        // Each of these keys is tried alone in a separate replay, so Enter and Esc meet the amount
        // as the case left it, not one with a 0 or 7 added.
        return KeyProbes{{"0", "7", "\r", "\x1b"}, {"a", "-", " ", kUpKey}};
    }
    if (kind == "travel" && waitingFor.size() == 1) {
        return KeyProbes{{"1", "2", "3", "4", "5", "6"}, {"0", "7", "8", "9", "a", "\r", "\x1b", kUpKey}};
    }
    return std::nullopt;
}

// How a key shows in a message.
std::string keyName(const std::string& key) {
    if (key == "\r") {
        return "Enter";
    }
    if (key == "\x1b") {
        return "Esc";
    }
    if (key == " ") {
        return "SPACE";
    }
    if (key == kUpKey) {
        return "Up";
    }
    return "'" + key + "'";
}

}  // namespace

std::vector<fs::path> goldenFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no set order; sorting makes the cases come in the same order on each
    // run.
    std::sort(files.begin(), files.end());
    return files;
}

GoldenCase loadGoldenCase(const fs::path& file) {
    const JsonValue json = readJsonFile(file);
    GoldenCase golden;
    golden.name = file.stem().string();
    // Looked up with find because a case may leave this text out.
    if (const JsonValue* about = json.find("about")) {
        golden.about = about->string;
    }
    golden.scenario.theme = &themeOfProgram(json["theme"].string);
    golden.scenario.randomState = static_cast<std::uint32_t>(json["random_state_after_seeding"].number);
    golden.scenario.today = json["today"].string;
    for (const JsonValue& key : json["keys"].array) {
        golden.scenario.keys.push_back(key.string);
    }
    golden.scenario.scoreFileAtStart = optionalBytes(json["score_file_at_start_hex"]);

    const JsonValue& expect = json["expect"];
    const auto& rows = expect["rows"].array;
    const auto& colours = expect["colours"].array;
    // Checked before the loop, which uses one index for rows and colours. The width of each row is
    // left to compareRows, which reports it as a difference and does not throw.
    if (rows.size() != kScreenRows || colours.size() != kScreenRows) {
        throw std::runtime_error(golden.name + ": a case has 25 rows of text and of colours");
    }
    for (std::size_t row = 0; row < rows.size(); ++row) {
        golden.rows[row] = rows[row].string;
        golden.colours[row] = splitOnBlanks(colours[row].string);
    }
    // The cursor is a pair, row first and then column; at throws if either is absent.
    golden.cursorRow = static_cast<int>(expect["cursor"].array.at(0).number);
    golden.cursorColumn = static_cast<int>(expect["cursor"].array.at(1).number);
    golden.cursorVisible = expect["cursor_visible"].boolean;
    for (const JsonValue& part : expect["waiting_for"].array) {
        golden.waitingFor.push_back(part.string);
    }
    golden.state = expect["state"];
    golden.scoreFile = optionalBytes(expect["score_file_hex"]);
    return golden;
}

std::vector<std::string> goldenDifferences(const GoldenCase& expected, const ScenarioOutcome& actual) {
    std::vector<std::string> out;
    // An ended program is one more difference and not a reason to stop: its last screen and state
    // are still compared below.
    if (actual.exitStatus) {
        out.push_back("the program ended (status " + std::to_string(*actual.exitStatus) +
                      ") instead of waiting for a key");
    }
    compareRows(expected, actual.screen, out);

    if (actual.screen.cursorVisible != expected.cursorVisible) {
        out.push_back(std::string("the cursor is ") + (actual.screen.cursorVisible ? "shown" : "hidden"));
    }
    // The position counts only when the case expects a visible cursor; for a hidden one,
    // visibility alone is compared.
    if (expected.cursorVisible &&
        (actual.screen.cursorRow != expected.cursorRow || actual.screen.cursorColumn != expected.cursorColumn)) {
        out.push_back("cursor at " + std::to_string(actual.screen.cursorRow) + "," +
                      std::to_string(actual.screen.cursorColumn) + " instead of " + std::to_string(expected.cursorRow) +
                      "," + std::to_string(expected.cursorColumn));
    }

    // Names and values run in parallel. Only the figures a case names are checked, so it may list
    // just those that matter to it.
    for (std::size_t i = 0; i < expected.state.names.size(); ++i) {
        const std::string& name = expected.state.names[i];
        const JsonValue& value = expected.state.values[i];
        const auto figure =
            std::find_if(stateFigures().begin(), stateFigures().end(), [&](const Figure& f) { return name == f.name; });
        if (figure == stateFigures().end()) {
            // An unknown name counts as a difference, so a misspelt figure cannot pass unnoticed.
            out.push_back("the case names an unknown state figure " + name);
            continue;
        }
        const std::string shown = figure->read(actual.game);
        const std::string wanted = expectedFigure(value);
        if (shown != wanted) {
            out.push_back(name + " is " + shown + " instead of " + wanted);
        }
    }

    // Comparing the optionals also tells a missing file from an empty one.
    if (actual.scoreFile != expected.scoreFile) {
        out.push_back("kavelmir.sco holds " + (actual.scoreFile ? hexFromBytes(*actual.scoreFile) : "no file") +
                      "\n  instead of " + (expected.scoreFile ? hexFromBytes(*expected.scoreFile) : "no file"));
    }
    return out;
}

// Has to be given the outcome of the case's own scenario as actual, since each probe is judged by
// whether it moved on from there. The game is replayed from its start for each key, so a yes or no
// question costs 33 replays: 4 keys taken and 29 ignored.
std::vector<std::string> waitingDifferences(const GoldenCase& expected, const ScenarioOutcome& actual) {
    std::string described;
    for (const std::string& part : expected.waitingFor) {
        described += (described.empty() ? "" : " ") + part;
    }
    const std::optional<KeyProbes> probes = probesFor(expected.waitingFor);
    if (!probes) {
        return {"the case waits for '" + described + "', which is no wait the game has"};
    }
    std::vector<std::string> out;
    const auto tryKey = [&](const std::string& key, bool taken) {
        // A fresh copy each time, so that no probe sees the key of the one before.
        Scenario probe = expected.scenario;
        probe.keys.push_back(key);
        // One test covers both faults: a key that should be taken but moves nothing is reported as
        // ignored, and one that should be ignored but moves the game as taken.
        if (movedOn(actual, playScenario(probe)) != taken) {
            out.push_back("waiting for " + described + ", the game " + (taken ? "ignores " : "takes ") + keyName(key));
        }
    };
    for (const std::string& key : probes->taken) {
        tryKey(key, true);
    }
    for (const std::string& key : probes->ignored) {
        tryKey(key, false);
    }
    return out;
}

std::string bytesFromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) {
        throw std::runtime_error("odd length of hexadecimal text");
    }
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        // Two digits make one byte: "4b56" becomes 0x4B and 0x56, the text "KV".
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

std::string hexFromBytes(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const char ch : bytes) {
        // Where char is signed, a byte such as 0xE1 would be negative and shift to an index
        // outside the digits. As unsigned it splits into 14 and 1, giving "e1".
        const auto byte = static_cast<unsigned char>(ch);
        hex += kHex[byte >> 4U];
        hex += kHex[byte & 0x0FU];
    }
    return hex;
}

}  // namespace kavelmir

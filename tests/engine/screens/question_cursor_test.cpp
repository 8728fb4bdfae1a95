// Where the cursor stands while the game waits for an answer. A terminal's
// screen reader reads from the cursor, so at every question, amount and name
// the cursor must stand where the answer goes: right after the question's
// text, after whatever of the answer is typed so far.
//
// Both programs play a whole game and long runs of random keys; at every key
// wait the screen the terminal was sent is matched against the table of
// every question the game asks. A wait that is no SPACE pause and no question of the table fails
// (the table must know every question), and every question of the table must
// have been met in each program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/scripted/controls.hpp"
#include "engine/main_loop.hpp"
#include "engine/state/run_context.hpp"
#include "support/scenario.hpp"
#include "support/scratch_directory.hpp"
#include "support/screen_text.hpp"
#include "support/soak_checks.hpp"
#include "support/whole_game.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

// What follows a question's text before the cursor: nothing (one key
// answers it), the digits typed so far, or a name typed so far (blanks
// included, so a name may end in blanks the cursor stands after).
enum class Answer { key, amount, name };

// A question's text as it stands on the screen: literal characters, and
// places for a number (blanks, a sign and digits, as the game prints
// amounts) and for any text (a weapon's name).
constexpr char kNumber = '\x01';
constexpr char kAnything = '\x02';

struct Question {
    const char* name;
    std::vector<std::string> texts;  // the forms it takes
    Answer answer;
};

// Where `pattern` ends when it matches `text` from `at`; nothing when not.
std::optional<std::size_t> matchEnd(std::string_view pattern, std::string_view text, std::size_t at) {
    if (pattern.empty()) {
        return at;
    }
    if (pattern.front() == kAnything) {
        for (std::size_t end = at + 1; end <= text.size(); ++end) {
            if (const auto found = matchEnd(pattern.substr(1), text, end)) {
                return found;
            }
        }
        return std::nullopt;
    }
    if (pattern.front() == kNumber) {
        std::size_t end = at;
        while (end < text.size() && text[end] == ' ') {
            ++end;
        }
        if (end < text.size() && text[end] == '-') {
            ++end;
        }
        const std::size_t digits = end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            ++end;
        }
        return end > digits ? matchEnd(pattern.substr(1), text, end) : std::nullopt;
    }
    if (at < text.size() && text[at] == pattern.front()) {
        return matchEnd(pattern.substr(1), text, at + 1);
    }
    return std::nullopt;
}

// Every question either program asks, in the words of `run`'s theme.
std::vector<Question> questionsOf(const RunContext& run) {
    const auto slot = [&](Slot s) { return std::string(themeText(run, s)); };
    const std::string number(1, kNumber);
    return {
        {"trade",
         {"Will you J>et? ", "Will you B>uy, or J>et? ", "Will you S>ell, or J>et? ",
          "Will you B>uy, S>ell, or J>et? "},
         Answer::key},
        {"item to buy", {slot(Slot::buy_prompt)}, Answer::key},
        {"how many to buy", {" You can afford" + number + ".  How many do you buy? "}, Answer::amount},
        {"item to sell", {slot(Slot::sell_prompt)}, Answer::key},
        {"how many to sell", {" You have" + number + ".  How many do you sell? "}, Answer::amount},
        {"destination", {slot(Slot::travel_prompt)}, Answer::key},
        {"loan shark's visit", {slot(Slot::loan_offer)}, Answer::key},
        {"repayment", {" How much money do you give him? "}, Answer::amount},
        {"bank's visit", {slot(Slot::bank_offer)}, Answer::key},
        {"deposit or withdraw", {" Do you want to D>eposit or W>ithdraw? "}, Answer::key},
        {"amount for the bank", {" How much money? "}, Answer::amount},
        {"weapon offer",
         {" Would you like to buy a " + std::string(1, kAnything) + " for $" + number + "? "},
         Answer::key},
        {"space offer", {slot(Slot::capacity_offer) + number + "? "}, Answer::key},
        {"dare", {slot(Slot::dare_prompt)}, Answer::key},
        {"run or fight", {" Will you R>un or F>ight? "}, Answer::key},
        {"run without a weapon", {" Will you run? "}, Answer::key},
        {"doctor", {" Will you pay $" + number + " to have a doctor sew you up? "}, Answer::key},
        {"name for the table", {" Please enter your name: "}, Answer::name},
        {"play again", {"Play again?"}, Answer::key},
    };
}

constexpr int kFirstQuestionRow = 18;
constexpr std::size_t kNameField = 30;

struct Found {
    const Question* question = nullptr;
    int row = 0;
    int end = 0;  // the column right after the question's text
};

// The question the game asks now: of the questions on the screen below the
// panel, the one printed last (lowest, then furthest right), as the screen
// is written from the top down.
std::optional<Found> questionShown(const Frame& frame, const std::vector<Question>& questions) {
    std::optional<Found> last;
    for (int row = kFirstQuestionRow; row <= kScreenRows; ++row) {
        const std::string text = cellText(frame, row, 1, kScreenColumns);
        for (const Question& question : questions) {
            for (const std::string& form : question.texts) {
                // Only where the text's first plain part stands.
                const std::string lead = form.substr(0, form.find_first_of({kNumber, kAnything}));
                for (std::size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1)) {
                    const std::optional<std::size_t> matched = matchEnd(form, text, at);
                    const int end = matched ? static_cast<int>(*matched) + 1 : 0;
                    if (matched && (!last || row > last->row || (row == last->row && end > last->end))) {
                        last = Found{&question, row, end};
                    }
                }
            }
        }
    }
    return last;
}

// Where the answer goes: right after the question, after the typed answer.
// For a name, any column from the end of its last non-blank character to
// the end of its field, as long as only blanks follow the cursor.
bool cursorWhereAnswerGoes(const Frame& frame, const Found& found) {
    if (!frame.cursorVisible || frame.cursorRow != found.row) {
        return false;
    }
    const std::string after = cellText(frame, found.row, found.end, kScreenColumns - found.end + 1);
    const int typedFrom = found.end;
    switch (found.question->answer) {
    case Answer::key: return frame.cursorColumn == found.end;
    case Answer::amount: {
        const std::size_t digits = std::min(after.find_first_not_of("0123456789"), after.size());
        return frame.cursorColumn == typedFrom + static_cast<int>(digits);
    }
    case Answer::name: {
        const std::string field = after.substr(0, kNameField);
        const std::size_t lastShown = field.find_last_not_of(' ');
        const int earliest = typedFrom + (lastShown == std::string::npos ? 0 : static_cast<int>(lastShown) + 1);
        return frame.cursorColumn >= earliest && frame.cursorColumn <= typedFrom + static_cast<int>(kNameField);
    }
    }
    return false;
}

bool spacePause(const Frame& frame) { return cellText(frame, kScreenRows, 29, 23) == "Press SPACE to continue"; }

// The watcher of the scripted device is a plain function: the record of a
// run lives here while it plays.
struct Watch {
    const RunContext* run = nullptr;
    std::vector<Question> questions;
    std::map<std::string, int> met;
    std::vector<std::string> failures;
    int unknownWaits = 0;
    int misplaced = 0;
    int frameChecked = -1;
};
Watch* watch = nullptr;

void checkWait() {
    // Polls without a new frame in between wait at the same screen.
    if (scripted::framesShown() == watch->frameChecked) {
        return;
    }
    watch->frameChecked = scripted::framesShown();
    const Frame& frame = scripted::lastShownFrame();
    if (spacePause(frame)) {
        return;
    }
    const std::optional<Found> found = questionShown(frame, watch->questions);
    if (!found) {
        if (++watch->unknownWaits <= 3) {
            watch->failures.push_back("a wait for a key that is no question of the table:\n" + screenDump(frame));
        }
        return;
    }
    ++watch->met[found->question->name];
    if (!cursorWhereAnswerGoes(frame, *found) && ++watch->misplaced <= 3) {
        watch->failures.push_back(
            std::string("at the question \"") + found->question->name + "\" the cursor is " +
            (frame.cursorVisible ? "at " + std::to_string(frame.cursorRow) + "," + std::to_string(frame.cursorColumn)
                                 : std::string("hidden")) +
            ", its answer goes on row " + std::to_string(found->row) + " from column " + std::to_string(found->end) +
            "\n" + screenDump(frame));
    }
}

struct CursorCase {
    const char* name;
    const Theme* theme;
    std::uint32_t randomState;
    std::uint32_t keySeed;
};
void PrintTo(const CursorCase& c, std::ostream* out) { *out << c.name; }

class QuestionCursor : public ::testing::TestWithParam<CursorCase> {};

TEST_P(QuestionCursor, StandsWhereTheAnswerGoesAtEveryQuestion) {
    const CursorCase& c = GetParam();
    const ScratchDirectory directory;
    ASSERT_TRUE(directory.ready());
    Watch record;
    watch = &record;
    // The trader's whole game, which makes the table, then random keys,
    // which find the questions a careful trader never meets.
    std::vector<std::string> keys = playWholeGame(*c.theme, c.randomState).keys;
    const std::vector<std::string> random = soakKeys(20000, c.keySeed);
    keys.insert(keys.end(), random.begin(), random.end());
    scripted::reset();
    scripted::pushKeys(keys);
    scripted::setPollWatcher(checkWait);
    std::uint32_t state = c.randomState;
    while (scripted::keysLeft() > 0) {
        RunContext run(*c.theme);
        if (record.questions.empty()) {
            record.questions = questionsOf(run);
        }
        record.run = &run;
        try {
            EXPECT_EQ(runProgram(run, {}, state), 0);
        } catch (const scripted::KeysExhausted&) {
            closeConsole();
            break;
        }
        state = run.random.state;
    }
    scripted::setPollWatcher(nullptr);
    watch = nullptr;

    EXPECT_EQ(record.unknownWaits, 0);
    EXPECT_EQ(record.misplaced, 0);
    for (const std::string& failure : record.failures) {
        ADD_FAILURE() << failure;
    }
    for (const Question& question : record.questions) {
        EXPECT_GT(record.met[question.name], 0) << "the keys never reached the question \"" << question.name << '"';
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, QuestionCursor,
                         ::testing::Values(CursorCase{"Gravolta", &kGravoltaTheme, 0xD53368, 20240601},
                                           CursorCase{"Kavelmir", &kKavelmirTheme, 0xA195A3, 19961205}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace

}  // namespace kavelmir

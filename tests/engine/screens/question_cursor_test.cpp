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
#include <regex>
#include <string>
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

struct Question {
    const char* name;
    std::string pattern;  // the question's text as a regular expression
    Answer answer;
    std::string_view clue;  // a plain part of the text, looked for before the pattern is tried
};

std::string literal(std::string_view text) {
    static const std::regex kSpecial(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(std::string(text), kSpecial, R"(\$&)");
}

// Every question either program asks, in the words of `run`'s theme.
std::vector<Question> questionsOf(const RunContext& run) {
    const auto slot = [&](Slot s) { return literal(themeText(run, s)); };
    return {
        {"trade", R"(Will you (B>uy, )?(S>ell, )?(or )?J>et\? )", Answer::key, "J>et? "},
        {"item to buy", slot(Slot::buy_prompt), Answer::key, themeText(run, Slot::buy_prompt)},
        {"how many to buy", R"( You can afford +-?\d+\.  How many do you buy\? )", Answer::amount,
         "How many do you buy"},
        {"item to sell", slot(Slot::sell_prompt), Answer::key, themeText(run, Slot::sell_prompt)},
        {"how many to sell", R"( You have +-?\d+\.  How many do you sell\? )", Answer::amount, "How many do you sell"},
        {"destination", slot(Slot::travel_prompt), Answer::key, themeText(run, Slot::travel_prompt)},
        {"loan shark's visit", slot(Slot::loan_offer), Answer::key, themeText(run, Slot::loan_offer)},
        {"repayment", R"( How much money do you give him\? )", Answer::amount, "do you give him"},
        {"bank's visit", slot(Slot::bank_offer), Answer::key, themeText(run, Slot::bank_offer)},
        {"deposit or withdraw", R"( Do you want to D>eposit or W>ithdraw\? )", Answer::key, "W>ithdraw"},
        {"amount for the bank", R"( How much money\? )", Answer::amount, "How much money? "},
        {"weapon offer", R"( Would you like to buy a .+ for \$\d+\? )", Answer::key, "Would you like to buy a "},
        {"space offer", slot(Slot::capacity_offer) + R"(\d+\? )", Answer::key, themeText(run, Slot::capacity_offer)},
        {"dare", slot(Slot::dare_prompt), Answer::key, themeText(run, Slot::dare_prompt)},
        {"run or fight", R"( Will you R>un or F>ight\? )", Answer::key, "F>ight? "},
        {"run without a weapon", R"( Will you run\? )", Answer::key, "Will you run? "},
        {"doctor", R"( Will you pay \$\d+ to have a doctor sew you up\? )", Answer::key, "a doctor sew you up"},
        {"name for the table", R"( Please enter your name: )", Answer::name, "enter your name"},
        {"play again", R"(Play again\?)", Answer::key, "Play again?"},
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
std::optional<Found> questionShown(const Frame& frame, const std::vector<Question>& questions,
                                   const std::vector<std::regex>& patterns) {
    std::optional<Found> last;
    for (int row = kFirstQuestionRow; row <= kScreenRows; ++row) {
        const std::string text = cellText(frame, row, 1, kScreenColumns);
        for (std::size_t i = 0; i < questions.size(); ++i) {
            if (text.find(questions[i].clue) == std::string::npos) {
                continue;
            }
            for (std::sregex_iterator match(text.begin(), text.end(), patterns[i]), none; match != none; ++match) {
                const int end = static_cast<int>(match->position() + match->length()) + 1;
                if (!last || row > last->row || (row == last->row && end > last->end)) {
                    last = Found{&questions[i], row, end};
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
    std::vector<std::regex> patterns;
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
    const std::optional<Found> found = questionShown(frame, watch->questions, watch->patterns);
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
            for (const Question& question : record.questions) {
                record.patterns.emplace_back(question.pattern);
            }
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

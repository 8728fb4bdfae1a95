// The trader answers at every key poll, from what the screen asks and what
// the game state holds, and queues the keys of one answer at a time. When an
// answer leaves the game exactly where it was (no new frame, no change of the
// figures), the next candidate answer is tried; when none is left, the game
// is stuck and the run fails with the screen.

#include "support/whole_game.hpp"

#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <tuple>

#include "console/console.hpp"
#include "console/scripted/controls.hpp"
#include "engine/main_loop.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/run_context.hpp"
#include "support/scenario.hpp"
#include "support/scratch_directory.hpp"
#include "support/screen_text.hpp"
#include "support/soak_checks.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

constexpr std::size_t kMostKeys = 5000;  // a whole game takes a few hundred

using Answer = std::vector<std::string>;

bool rowHas(const Frame& frame, int row, std::string_view text) {
    return cellText(frame, row, 1, kScreenColumns).find(text) != std::string::npos;
}

bool rowStarts(const Frame& frame, int row, std::string_view text) {
    return cellText(frame, row, 1, kScreenColumns).starts_with(text);
}

// The row the game waits on: where the cursor stands while it is shown.
bool askedOnCursorRow(const Frame& frame, std::string_view text) {
    return frame.cursorVisible && rowHas(frame, frame.cursorRow, text);
}

Answer typed(const std::string& text) {
    Answer keys;
    for (char c : text) {
        keys.emplace_back(1, c);
    }
    keys.emplace_back("\r");
    return keys;
}

int dayOf(const GameState& game) { return game.day; }

// The board letter of an item on today's board.
std::string letterOf(const GameState& game, int item) {
    for (std::size_t i = 0; i < game.todaySet.size(); ++i) {
        if (game.todaySet[i] == item) {
            return std::string(1, static_cast<char>('A' + i));
        }
    }
    return "?";
}

struct Plan {
    int item = 0;
    std::int32_t amount = 0;
};

// The figures an answer may change.
using Figures = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int16_t, std::int16_t, std::string>;

Figures figures(const GameState& g) { return {g.cash, g.bank, g.debt, g.health, g.freeSpace, dateText(g)}; }

struct Trader {
    const GameState* game = nullptr;
    const Theme* theme = nullptr;
    WholeGameRun* run = nullptr;
    std::array<std::int32_t, kItems + 1> paid{};  // what the units held cost a piece
    std::string boughtOn;                         // the date of the day's purchase
    Plan buying;
    Plan selling;
    // What the game showed when the last answer was queued, to see whether it moved on.
    int framesAtAnswer = -1;
    std::uint32_t ticksAtAnswer = 0;
    Figures figuresAtAnswer;
    std::size_t candidate = 0;
};
Trader* trader = nullptr;

// The held item that fetches more today than it cost, or anything held on
// the last day.
std::optional<Plan> saleToMake(const GameState& game) {
    for (int item : game.todaySet) {
        const std::int32_t price = game.market[item].price;
        const std::int16_t count = game.holdings[item].count;
        if (count > 0 && price > 0 && (price > trader->paid[static_cast<std::size_t>(item)] || dayOf(game) == 31)) {
            return Plan{item, count};
        }
    }
    return std::nullopt;
}

// One purchase a day, of the item furthest below its usual price.
std::optional<Plan> purchaseToMake(const GameState& game) {
    if (trader->boughtOn == dateText(game) || dayOf(game) == 31 || game.freeSpace <= 0 || game.cash <= 0) {
        return std::nullopt;
    }
    int best = 0;
    double bestRatio = 1.0;
    for (int item : game.todaySet) {
        const double ratio = static_cast<double>(game.market[item].price) / game.catalogue[item].basePrice;
        if (game.market[item].price <= game.cash && ratio < bestRatio) {
            best = item;
            bestRatio = ratio;
        }
    }
    if (best == 0) {
        return std::nullopt;
    }
    const std::int32_t affordable = game.cash / game.market[best].price;
    return Plan{best, std::min<std::int32_t>(affordable, game.freeSpace)};
}

Answer tradeAnswer(const GameState& game) {
    if (const auto sale = saleToMake(game)) {
        trader->selling = *sale;
        return {"S"};
    }
    if (const auto purchase = purchaseToMake(game)) {
        trader->buying = *purchase;
        return {"B"};
    }
    return {"J"};
}

// Round the six places, so that every sixth day is at home with the lenders.
Answer travelAnswer(const GameState& game) {
    ++trader->run->journeys;
    return {std::string(1, static_cast<char>('0' + game.location % kLocations + 1))};
}

std::vector<Answer> answersFor(const Frame& screen, const Theme& theme, const GameState& game) {
    WholeGameRun& run = *trader->run;
    if (rowHas(screen, 25, "Play again?")) {
        return {{"N"}};
    }
    if (askedOnCursorRow(screen, "Please enter your name: ")) {
        run.enteredHighScores = true;
        return {typed("Trader")};
    }
    if (rowHas(screen, 25, "How many do you buy? ")) {
        trader->paid[static_cast<std::size_t>(trader->buying.item)] = game.market[trader->buying.item].price;
        trader->boughtOn = dateText(game);
        ++run.purchases;
        return {typed(std::to_string(trader->buying.amount))};
    }
    if (rowHas(screen, 25, "How many do you sell? ")) {
        ++run.sales;
        return {typed(std::to_string(trader->selling.amount))};
    }
    if (rowStarts(screen, 24, theme.text(Slot::buy_prompt))) {
        return {{letterOf(game, trader->buying.item)}};
    }
    if (rowStarts(screen, 24, theme.text(Slot::sell_prompt))) {
        return {{letterOf(game, trader->selling.item)}};
    }
    if (rowHas(screen, 25, "J>et? ")) {
        return {tradeAnswer(game)};
    }
    if (rowHas(screen, 25, theme.text(Slot::travel_prompt))) {
        return {travelAnswer(game)};
    }
    if (rowHas(screen, 25, "Press SPACE to continue")) {
        return {{" "}};
    }
    if (askedOnCursorRow(screen, " How much money do you give him? ")) {
        return {typed(std::to_string(game.debt))};
    }
    if (askedOnCursorRow(screen, " Do you want to D>eposit or W>ithdraw? ")) {
        return {{"D"}};
    }
    if (askedOnCursorRow(screen, " How much money? ")) {
        return {typed(std::to_string(game.cash / 2))};
    }
    if (rowStarts(screen, 19, theme.text(Slot::loan_offer))) {
        return {{game.cash >= game.debt ? "Y" : "N"}};
    }
    if (rowStarts(screen, 19, theme.text(Slot::bank_offer))) {
        return {{game.debt == 0 && game.cash > 10000 ? "Y" : "N"}};
    }
    if (askedOnCursorRow(screen, " Will you R>un or F>ight? ")) {
        ++run.chaseRounds;
        return {{game.health >= 60 ? "F" : "R"}};
    }
    if (askedOnCursorRow(screen, " Will you run? ")) {
        ++run.chaseRounds;
        return {{"Y"}};
    }
    if (askedOnCursorRow(screen, " Will you pay $") || askedOnCursorRow(screen, " Would you like to buy a ") ||
        askedOnCursorRow(screen, theme.text(Slot::capacity_offer))) {
        return {{"Y"}};
    }
    return {{"N"}, {"\r"}, {" "}};  // the dare, and anything the trader does not know
}

void answerPoll() {
    if (scripted::keysLeft() > 0) {
        return;
    }
    const Frame& screen = screenFrame();
    const GameState& game = *trader->game;
    const bool movedOn = scripted::framesShown() != trader->framesAtAnswer ||
                         scripted::ticks() != trader->ticksAtAnswer || figures(game) != trader->figuresAtAnswer;
    trader->candidate = movedOn ? 0 : trader->candidate + 1;
    const std::vector<Answer> answers = answersFor(screen, *trader->theme, game);
    if (trader->candidate >= answers.size()) {
        throw std::runtime_error("no key moves the game on from:\n" + screenDump(screen));
    }
    if (trader->run->keys.size() > kMostKeys) {
        throw std::runtime_error("the game takes more than " + std::to_string(kMostKeys) + " keys");
    }
    const Answer& answer = answers[trader->candidate];
    scripted::pushKeys(answer);
    trader->run->keys.insert(trader->run->keys.end(), answer.begin(), answer.end());
    trader->framesAtAnswer = scripted::framesShown();
    trader->ticksAtAnswer = scripted::ticks();
    trader->figuresAtAnswer = figures(game);
}

WholeGameRun* recording = nullptr;

void keepFrame(const Frame& frame) { recording->frames.push_back(frame); }

// The scripted device's watchers for one game, taken away again however the game ends.
class Watching {
public:
    Watching(Trader& state, WholeGameRun& run) {
        trader = &state;
        recording = &run;
        scripted::reset();
        scripted::setPollWatcher(answerPoll);
        scripted::setFrameWatcher(keepFrame);
    }
    ~Watching() {
        scripted::setPollWatcher(nullptr);
        scripted::setFrameWatcher(nullptr);
        trader = nullptr;
        recording = nullptr;
    }
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;
};

}  // namespace

WholeGameRun playWholeGame(const Theme& theme, std::uint32_t randomState) {
    const ScratchDirectory directory;  // the high-score file is made afresh
    if (!directory.ready()) {
        throw std::runtime_error("cannot make a directory to play in");
    }
    WholeGameRun run;
    RunContext context(theme);
    Trader state;
    state.game = &context.game;
    state.theme = &theme;
    state.run = &run;
    {
        const Watching watching(state, run);
        try {
            run.exitStatus = runProgram(context, {}, randomState);
        } catch (...) {
            closeConsole();
            throw;
        }
    }
    run.days = dayOf(context.game);
    return run;
}

}  // namespace kavelmir

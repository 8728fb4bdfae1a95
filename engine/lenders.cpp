#include "engine/lenders.hpp"

#include <cstdint>
#include <string>

#include "console/console.hpp"
#include "console/prompts.hpp"
#include "engine/screens/questions.hpp"
#include "engine/screens/status_panel.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/money.hpp"
#include "engine/state/run_context.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

// A fresh panel with the offer on row 19 and the player's Y or N echoed after
// it. The cursor stays visible from here to the end of the visit, because an
// amount entry may follow.
bool acceptsVisit(RunContext& run, Slot offer) {
    showStatusPanel(run);
    setCursorVisible(true);
    setQuestionColours();
    printText(themeText(run, offer));
    setNormalColours();
    const Key key = waitForKeyIn("YN");
    printLine(std::string(1, key.asCharacter()));
    return key == Key::character('Y');
}

// The question in the question colours, the amount typed in the normal ones.
std::int32_t askAmount(std::string_view question) {
    setQuestionColours();
    printText(question);
    setNormalColours();
    return readAmount();
}

// The loan shark only takes money back. Paying more than is owed clears the
// debt and the shark keeps the rest.
void visitLoanShark(RunContext& run) {
    GameState& game = run.game;
    if (acceptsVisit(run, Slot::loan_offer)) {
        setQuestionColours();
        printLine();
        const std::int32_t amount = askAmount(" How much money do you give him? ");
        if (amount > 0 && amount <= game.cash) {
            game.debt = amount >= game.debt ? 0 : game.debt - amount;
            game.cash -= amount;
        }
    }
    setCursorVisible(false);
}

// Deposit, withdraw, or leave with Enter or Esc.
constexpr char kBankChoices[] = {'D', 'W', keys::enter.asCharacter(), keys::esc.asCharacter(), '\0'};

void visitBank(RunContext& run) {
    GameState& game = run.game;
    if (acceptsVisit(run, Slot::bank_offer)) {
        setQuestionColours();
        printText(" Do you want to D>eposit or W>ithdraw? ");
        setNormalColours();
        const Key key = waitForKeyIn(kBankChoices);
        if (key == Key::character('D') || key == Key::character('W')) {
            printLine(std::string(1, key.asCharacter()));
            const bool deposit = key == Key::character('D');
            const std::int32_t amount = askAmount(" How much money? ");
            // Savings and cash stop at the 32-bit limit rather than wrap round.
            if (amount > 0 && deposit && amount <= game.cash) {
                game.bank = addSaturated<std::int32_t>(game.bank, amount);
                game.cash -= amount;
            } else if (amount > 0 && !deposit && amount <= game.bank) {
                game.bank -= amount;
                game.cash = addSaturated<std::int32_t>(game.cash, amount);
            }
        }
    }
    setCursorVisible(false);
}

}  // namespace

void visitLenders(RunContext& run) {
    GameState& game = run.game;
    if (game.debt > 0) {
        visitLoanShark(run);
    }
    // The bank sees the cash the loan shark left.
    if (game.cash > 0) {
        visitBank(run);
    }
}

}  // namespace kavelmir

// The loan shark and the bank on a day at home, played key by key.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/scripted/controls.hpp"
#include "engine/lenders.hpp"
#include "support/encounter_fixture.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

const std::string kEnter = "\r";
const std::string kEsc = "\x1b";
// The up arrow arrives as two characters, a zero byte and then H. The length must be given, since
// a plain C string would end at the zero and leave the key empty.
const std::string kUp("\0H", 2);

class Lenders : public EncounterTest {
protected:
    void SetUp() override {
        // The base class sets up first, so that the home location set below is not overwritten.
        // Index and name are separate fields and have to be set together.
        EncounterTest::SetUp();
        game.location = 1;
        game.currentLocationName = game.locationNames[1];
    }
};

struct MoneyCase {
    const char* name;
    std::int32_t debt, cash, bank;
    // Exactly the keys the visit reads, in order; a question that is not asked must have no key
    // here.
    std::vector<std::string> keys;
    std::int32_t debtAfter, cashAfter, bankAfter;
};
// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const MoneyCase& c, std::ostream* out) { *out << c.name; }

class LenderMoney : public Lenders, public ::testing::WithParamInterface<MoneyCase> {};

// The shark comes first and the bank sees the cash that is left. Paying 6000 on a debt of 5500
// costs the full 6000 and the debt stops at 0, while 2001 offered from 2000 cash changes nothing.
// Sums stop at 2147483647: a deposit of 1000 on 2147483000 still takes the whole 1000 from the
// cash.
TEST_P(LenderMoney, MovesMoneyOnlyWhenTheAmountCanBeCovered) {
    const MoneyCase& c = GetParam();
    game.debt = c.debt;
    game.cash = c.cash;
    game.bank = c.bank;
    keys(c.keys);
    visitLenders(run);
    EXPECT_EQ(game.debt, c.debtAfter);
    EXPECT_EQ(game.cash, c.cashAfter);
    EXPECT_EQ(game.bank, c.bankAfter);
    // A key too few ends the test earlier, because the scripted console throws KeysExhausted; a
    // key too many is caught here.
    EXPECT_EQ(scripted::keysLeft(), 0U) << "every key is used and no more is asked for";
    EXPECT_FALSE(screenFrame().cursorVisible);
}

// Keys: the shark's Y or N and amount, then the bank's Y or N, D or W and amount.
INSTANTIATE_TEST_SUITE_P(
    Visits, LenderMoney,
    ::testing::Values(
        MoneyCase{
            "RepaymentAboveTheDebtIsTakenWhole", 5500, 8000, 0, {"y", "6", "0", "0", "0", kEnter, "n"}, 0, 2000, 0},
        MoneyCase{"RepaymentOfExactlyTheDebt", 5500, 8000, 0, {"y", "5", "5", "0", "0", kEnter, "n"}, 0, 2500, 0},
        MoneyCase{"PartRepayment", 5500, 8000, 0, {"Y", "1", "2", "3", kEnter, "N"}, 5377, 7877, 0},
        MoneyCase{
            "RepaymentAboveTheCashIsIgnored", 5500, 2000, 0, {"y", "2", "0", "0", "1", kEnter, "n"}, 5500, 2000, 0},
        MoneyCase{"EscAtTheRepaymentIsIgnored", 5500, 2000, 0, {"y", "5", "0", kEsc, "n"}, 5500, 2000, 0},
        MoneyCase{"RepayingAllTheCashClosesTheBank", 5500, 2000, 700, {"y", "2", "0", "0", "0", kEnter}, 3500, 0, 700},
        MoneyCase{"NoDebtNoCashNoVisit", 0, 0, 900, {}, 0, 0, 900},
        MoneyCase{"NoCashNoBankEvenWithSavings", 5500, -10, 900, {"n"}, 5500, -10, 900},
        MoneyCase{"Deposit", 0, 2000, 0, {"y", "d", "5", "0", "0", kEnter}, 0, 1500, 500},
        MoneyCase{"DepositOfAllTheCash", 0, 2000, 10, {"y", "D", "2", "0", "0", "0", kEnter}, 0, 0, 2010},
        MoneyCase{"DepositAboveTheCashIsIgnored", 0, 2000, 0, {"y", "d", "2", "0", "0", "1", kEnter}, 0, 2000, 0},
        MoneyCase{"Withdrawal", 0, 2000, 300, {"y", "w", "3", "0", "0", kEnter}, 0, 2300, 0},
        MoneyCase{"WithdrawalAboveTheSavingsIsIgnored", 0, 2000, 300, {"y", "w", "4", "0", "0", kEnter}, 0, 2000, 300},
        MoneyCase{"ZeroAmountIsIgnored", 0, 2000, 300, {"y", "w", kEnter}, 0, 2000, 300},
        MoneyCase{"EnterAtDepositOrWithdrawLeaves", 0, 2000, 300, {"y", kEnter}, 0, 2000, 300},
        MoneyCase{"EscAtDepositOrWithdrawLeaves", 0, 2000, 300, {"y", kEsc}, 0, 2000, 300},
        MoneyCase{
            "OtherKeysAreIgnored", 0, 2000, 300, {"x", kUp, kEnter, "y", "q", kUp, "w", "1", kEnter}, 0, 2001, 299},
        MoneyCase{"BankSeesTheCashAfterTheShark",
                  5500,
                  8000,
                  0,
                  {"y", "1", "0", "0", "0", kEnter, "y", "d", "7", "0", "0", "0", kEnter},
                  4500,
                  0,
                  7000},
        MoneyCase{
            "SavingsStopAtTheLimit", 0, 2000, 2147483000, {"y", "d", "1", "0", "0", "0", kEnter}, 0, 1000, 2147483647},
        MoneyCase{
            "CashStopsAtTheLimit", 0, 2147483000, 5000, {"y", "w", "1", "0", "0", "0", kEnter}, 0, 2147483647, 4000}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(Lenders, LoanSharkScreenEchoesTheAnswerAndTakesTheAmountAtColumn34) {
    game.cash = 2000;
    keys({"y", "2", "0", "0", "0", kEnter});  // all the cash: no bank afterwards
    visitLenders(run);
    expectMessageRows(
        {" Would you like to visit Lenny Vorhaus? Y", "", " How much money do you give him? 2000", "", "", "", ""});
    // The untouched cells keep the cleared screen's blue on light grey.
    EXPECT_EQ(rowColours(screenFrame(), 19), colourRuns({{"57", 40}, {"07", 1}, {"17", 39}}));
    // The question fills 33 cells, so the entry field starts at column 34 and runs 11 cells, to
    // column 44. The runs add up to the 80 columns of the row.
    EXPECT_EQ(rowColours(screenFrame(), 21), colourRuns({{"57", 33}, {"07", 11}, {"17", 36}}));
    EXPECT_EQ(cursorRow(), 21);
    // The four digits of 2000 stand in columns 34 to 37, which leaves the cursor on 38.
    EXPECT_EQ(cursorColumn(), 38);
    EXPECT_FALSE(screenFrame().cursorVisible);
    // The panel of the visit was drawn before the repayment.
    EXPECT_EQ(cellText(6, 15, 15), "         $2,000");
}

TEST_F(Lenders, CursorIsShownWhileTheOfferWaits) {
    try {
        // No key is queued, so the first read throws and the screen stays as it was while the
        // offer waited.
        visitLenders(run);
    } catch (const scripted::KeysExhausted&) {
    }
    EXPECT_TRUE(screenFrame().cursorVisible);
    EXPECT_EQ(cursorRow(), 19);
    // The offer is 40 characters long with its closing blank, so the answer is awaited at column
    // 41.
    EXPECT_EQ(cursorColumn(), 41);
    EXPECT_EQ(screenRow(19), paddedRow(" Would you like to visit Lenny Vorhaus? "));
}

TEST_F(Lenders, BankScreenAfterTheShark) {
    game.bank = 250;
    // The "n" turns the shark down; the rest belongs to the bank. The lower-case w is echoed as W.
    keys({"n", "Y", "w", "2", "5", "0", kEnter});
    visitLenders(run);
    // The fixture's 2000 in cash plus the 250 withdrawn.
    EXPECT_EQ(game.cash, 2250);
    EXPECT_EQ(game.bank, 0);
    // The bank's question stands on the first message row, where the shark's offer was before.
    expectMessageRows({" Go to the Pittsfield Credit Union Y", " Do you want to D>eposit or W>ithdraw? W",
                       " How much money? 250", "", "", "", ""});
    EXPECT_EQ(rowColours(screenFrame(), 20), colourRuns({{"57", 39}, {"07", 1}, {"17", 40}}));
    // The amount field is 11 cells wide here too, but starts at column 18, after a question of 17
    // characters.
    EXPECT_EQ(rowColours(screenFrame(), 21), colourRuns({{"57", 17}, {"07", 11}, {"17", 52}}));
    EXPECT_FALSE(screenFrame().cursorVisible);
}

TEST_F(Lenders, EnterAtDepositOrWithdrawShowsNoEntryField) {
    // Without a debt the shark is skipped, so the first key already answers the bank.
    game.debt = 0;
    keys({"y", kEnter});
    visitLenders(run);
    expectMessageRows(
        {" Go to the Pittsfield Credit Union Y", " Do you want to D>eposit or W>ithdraw? ", "", "", "", "", ""});
    // The cursor stays right behind the 39 characters of the question: Enter is not echoed and the
    // amount is never asked for.
    EXPECT_EQ(cursorRow(), 20);
    EXPECT_EQ(cursorColumn(), 40);
    EXPECT_FALSE(screenFrame().cursorVisible);
}

TEST_F(Lenders, NothingOfferedLeavesScreenAndCursorAlone) {
    game.debt = 0;
    // Both must be zero: a debt alone still brings the shark's offer, and cash alone the bank's.
    game.cash = 0;
    locate(5, 5);
    printText("before");
    // The visits above end with the cursor hidden, so it is switched on here to make an unwanted
    // hiding show.
    setCursorVisible(true);
    const Frame before = screenFrame();
    visitLenders(run);
    EXPECT_TRUE(screenFrame() == before);
    EXPECT_TRUE(screenFrame().cursorVisible);
}

}  // namespace

}  // namespace kavelmir

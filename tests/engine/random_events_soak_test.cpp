// Long runs of random keys through the whole program, many games each, with
// the game state checked between every two keys: whatever the player types,
// the goods, the space, the weapons, the market and the health stay in step.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/scripted_device.hpp"
#include "engine/game_state.hpp"
#include "engine/main_loop.hpp"
#include "support/scenario.hpp"
#include "themes/theme.hpp"

namespace fs = std::filesystem;

namespace {

// The keys a restless player hits, the useful ones more often.
std::vector<std::string> randomKeys(std::size_t count, std::uint32_t seed) {
    // The weight belongs to the family as a whole; its keys then share it evenly. A key listed
    // alone, such as the space, comes up far more often than one of the fourteen item letters.
    struct Family {
        std::vector<std::string> keys;
        int weight;
    };
    // The two extended keys start with a zero byte, so their length is given; built from the bare
    // literal, the string would end at that byte and be empty.
    const std::vector<Family> families = {
        {{" "}, 14},
        {{"J", "j"}, 8},
        {{"1", "2", "3", "4", "5", "6"}, 12},
        {{"0", "7", "8", "9"}, 4},
        {{"\r"}, 9},
        {{"B", "b", "S", "s"}, 10},
        {{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "a", "c"}, 8},
        {{"Y", "y"}, 6},
        {{"N", "n"}, 3},
        {{"R", "r", "F", "f"}, 5},
        {{"D", "d", "W", "w"}, 3},
        {{"\x1b", "\b"}, 3},
        {{std::string("\0H", 2), std::string("\0;", 2)}, 1},
        {{"x", "-", "~", "?", "Q", "z"}, 2},
    };
    int total = 0;
    for (const Family& family : families) {
        total += family.weight;
    }
    std::mt19937 generator(seed);  // its sequence is fixed by the language, on every machine
    std::vector<std::string> keys;
    keys.reserve(count);
    while (keys.size() < count) {
        // The weights add up to 88, so a pick lies in 0 to 87. Each family passed over takes its
        // weight off: 25 becomes 11 after the space, 3 after J, and 3 < 12 lands in the digits 1
        // to 6. Since the pick is below the total, some family always takes it. Plain remainders
        // keep the result the same everywhere, which the library's distributions don't promise.
        int pick = static_cast<int>(generator() % static_cast<std::uint32_t>(total));
        for (const Family& family : families) {
            if (pick < family.weight) {
                keys.push_back(family.keys[generator() % family.keys.size()]);
                break;
            }
            pick -= family.weight;
        }
    }
    return keys;
}

// The screen's cells as stored, `width` of them from `row`, `column`.
std::string cells(const Frame& frame, int row, int column, std::size_t width) {
    std::string out;
    // Rows and columns count from 1. The text stops at the right edge, so it can come back shorter
    // than `width` and then compares unequal to a full-length text.
    for (int at = column; at <= kScreenColumns && out.size() < width; ++at) {
        out += static_cast<char>(frame.at(row, at).ch);
    }
    return out;
}

// An empty text is refused, because comparing zero cells would match on any row and turn an empty
// theme slot into a permanent hit.
bool rowStartsWith(const Frame& frame, int row, std::string_view text) {
    return !text.empty() && cells(frame, row, 1, text.size()) == text;
}

// What the game was waiting at when it polled, as far as the checks care.
struct Moment {
    bool intro = false;  // before the first game of a run
    bool playAgain = false;
    bool doctor = false;
    bool spaceOffer = false;
    bool weaponOffer = false;
    bool chaseRound = false;
    bool marketMessage = false;
    std::int16_t health = 0;
    std::size_t weapons = 0;
    std::size_t keyIndex = 0;  // the key this poll takes
};

// Tallies of what the run came across. The test demands that most of them are above zero at the
// end, so a check that never had its situation can't pass unnoticed.
struct Seen {
    int games = 0;
    int chaseRounds = 0;
    int wounds = 0;
    int doctors = 0;
    int spaceBought = 0;
    int weaponsBought = 0;
    int polls = 0;
};

// The watcher of the scripted device is a plain function, so the soak's
// record lives here while a run goes on.
struct Soak {
    const GameState* game = nullptr;
    const std::vector<std::string>* keys = nullptr;
    std::size_t keysAtStart = 0;  // keys queued when this run began
    // Empty at the start of a run, so its first poll isn't compared with the end of the run
    // before.
    std::optional<Moment> previous;
    // Room the player should have for goods with no weapons, tracked here from the answers given
    // instead of being read from the game, so that checkState has something independent to compare
    // with.
    int capacity = 100;
    Seen seen;
    int failures = 0;
};
// The watcher follows this without a null check: set it before installing the watcher, and clear
// it only after the watcher is removed.
Soak* soak = nullptr;

// Works out from the screen which question is open, since the game state doesn't say. The offers,
// the doctor and "Play again?" count only while the cursor is visible; the chase and the market
// messages count without it. Most texts come from the theme's slots, so the same code serves both
// themes.
Moment momentNow(const Frame& frame, const GameState& game) {
    Moment m;
    m.intro = game.location == 0;
    m.playAgain = frame.cursorVisible && cells(frame, 25, 34, 11) == "Play again?";
    m.doctor = frame.cursorVisible && rowStartsWith(frame, frame.cursorRow, " Will you pay $");
    m.spaceOffer = frame.cursorVisible && rowStartsWith(frame, 19, themeText(Slot::capacity_offer));
    m.weaponOffer = frame.cursorVisible && rowStartsWith(frame, 19, " Would you like to buy a ");
    m.chaseRound = rowStartsWith(frame, 19, themeText(Slot::chase_lead));
    for (const Slot slot : {Slot::spike_bust_lead, Slot::spike_demand_lead, Slot::flood_item1, Slot::flood_item3,
                            Slot::flood_item5, Slot::flood_item12_a}) {
        m.marketMessage = m.marketMessage || rowStartsWith(frame, 19, themeText(slot));
    }
    m.health = game.health;
    m.weapons = game.guns.size();
    // Keys taken so far, which is also the index of the next one: with 40000 queued and 39990 left
    // it is 10.
    m.keyIndex = soak->keys->size() - scripted::keysLeft();
    return m;
}

// A state gone wrong tends to stay wrong at every later poll, so only the first failure dumps the
// screen, the next four get a line, and the rest are just counted. ADD_FAILURE doesn't stop the
// run, and the test checks the count at the end.
void fail(const std::string& what, const Moment& now) {
    ++soak->failures;
    if (soak->failures == 1) {
        ADD_FAILURE() << what << " (before key " << now.keyIndex << ")\n" << screenDump(screenFrame());
    } else if (soak->failures <= 5) {
        ADD_FAILURE() << what << " (before key " << now.keyIndex << ")";
    }
}

// Checks rules that hold at a single moment, without looking at the poll before. It relies on
// soak->capacity being up to date, so checkStep has to run first.
void checkState(const GameState& game, const Frame& frame, const Moment& now) {
    int carried = 0;
    for (int item = 1; item <= kItems; ++item) {
        if (game.holdings[item].count < 0) {
            fail("a count below 0", now);
        }
        carried += game.holdings[item].count;
    }
    if (game.carried != carried || game.carried < 0 || game.freeSpace < 0) {
        fail("carried " + std::to_string(game.carried) + " and free space " + std::to_string(game.freeSpace) +
                 " for " + std::to_string(carried) + " units held",
             now);
    }
    // Each weapon takes 4 units of room. With two guns, 100 gives 92 for free space and goods
    // together; after one bought extension it is 120 - 8 = 112.
    const int expected = soak->capacity - 4 * static_cast<int>(game.guns.size());
    if (game.freeSpace + game.carried != expected) {
        fail("free space and goods make " + std::to_string(game.freeSpace + game.carried) + ", not " +
                 std::to_string(expected),
             now);
    }

    std::vector<std::int16_t> offered;
    for (int item = 1; item <= kItems; ++item) {
        // A price of 0 marks an item that isn't offered today. The items are gathered in number
        // order, so the list can be compared directly with todaySet.
        if (game.market[item].price != 0) {
            offered.push_back(static_cast<std::int16_t>(item));
        }
    }
    for (std::size_t i = 0; i < game.todaySet.size(); ++i) {
        const auto item = game.todaySet[i];
        // Equal neighbours fail as well, so this also rules out an item listed twice.
        if (item < 1 || item > kItems || (i > 0 && game.todaySet[i - 1] >= item)) {
            fail("today's items are not ascending", now);
        }
    }
    // While the market is being drawn its messages pause with later prices not set yet.
    if (!now.marketMessage && game.todaySet != offered) {
        fail("today's items differ from the offered slots", now);
    }

    if (frame.cursorRow < 1 || frame.cursorRow > kScreenRows || frame.cursorColumn < 1 ||
        frame.cursorColumn > kScreenColumns) {
        fail("the cursor is off the screen", now);
    }
}

bool answeredYes(const std::string& key) { return key == "Y" || key == "y"; }

// Between two polls exactly one key was taken; what it answered decides what
// may have changed.
void checkStep(const Frame& frame, const Moment& before, const Moment& now) {
    // The key that answered the earlier poll, so it has to be read together with the prompts in
    // `before`, not those in `now`.
    const std::string& key = (*soak->keys)[before.keyIndex];
    // A game begins either when the introduction is left or when "Play again?" gets a yes within
    // the same run. The checks below let weapons and health jump back to their starting values
    // only then.
    const bool newGame = (before.intro && !now.intro) || (before.playAgain && answeredYes(key));
    if (newGame) {
        soak->capacity = 100;
        ++soak->seen.games;
    }
    // Must come after the reset for a new game, which would otherwise wipe out the 20 units.
    if (before.spaceOffer && answeredYes(key)) {
        soak->capacity += 20;
        ++soak->seen.spaceBought;
    }
    if (now.weapons != before.weapons) {
        // A yes to the offer may add exactly one weapon. Apart from that, the number may change
        // only by falling to 0 in a new game.
        const bool bought = before.weaponOffer && answeredYes(key) && now.weapons == before.weapons + 1;
        if (!bought && !(newGame && now.weapons == 0)) {
            fail("the weapons changed outside an offer", now);
        }
        soak->seen.weaponsBought += bought ? 1 : 0;
    }
    if (now.health < before.health) {
        bool hitShown = false;
        // A wound must be explained on the screen: the chase still showing, and one of rows 20 to
        // 24 starting with the theme's line for a hit.
        for (int row = 20; row <= 24; ++row) {
            hitShown = hitShown || rowStartsWith(frame, row, themeText(Slot::enemy_hits));
        }
        if (!now.chaseRound || !hitShown) {
            fail("health dropped outside a chase", now);
        }
        ++soak->seen.wounds;
    } else if (now.health > before.health) {
        const bool doctor = before.doctor && answeredYes(key);
        // Health never creeps up. A rise must end at exactly 100, through the doctor or a new
        // game; a partial recovery fails even after a yes to the doctor.
        if (now.health != 100 || !(doctor || newGame)) {
            fail("health rose to " + std::to_string(now.health) + " without the doctor", now);
        }
        soak->seen.doctors += doctor ? 1 : 0;
    }
}

void watchPoll() {
    const Frame& frame = screenFrame();
    const GameState& game = *soak->game;
    const Moment now = momentNow(frame, game);
    ++soak->seen.polls;
    // Counts only the poll at which the chase text appears, so a chase that stays up over many
    // polls counts once.
    if (now.chaseRound && !(soak->previous && soak->previous->chaseRound)) {
        ++soak->seen.chaseRounds;
    }
    // The game can poll again without having taken a key. Such polls have no answer to judge, so
    // the step check waits until the key index has moved on.
    if (soak->previous && now.keyIndex > soak->previous->keyIndex) {
        checkStep(frame, *soak->previous, now);
    }
    // Runs after checkStep, which may just have changed the expected capacity. Before the first
    // game the state isn't filled in yet, so the introduction is skipped.
    if (!now.intro) {
        checkState(game, frame, now);
    }
    soak->previous = now;
}

// A fresh directory for the high-score file, removed afterwards.
class ScratchDirectory {
public:
    ScratchDirectory() : previous_(fs::current_path()) {
        std::string pattern = (fs::temp_directory_path() / "kavelmir-soak-XXXXXX").string();
        // mkdtemp writes the final name over the X's in the string's own buffer, so the pattern
        // can't be const. On failure path_ stays empty, the working directory is left alone, and
        // ready() tells the test.
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
            fs::current_path(path_);
        }
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        // Leave the directory before deleting it. Both calls report through an error code, since
        // an exception must not escape a destructor.
        fs::current_path(previous_, ignored);
        if (!path_.empty()) {
            fs::remove_all(path_, ignored);
        }
    }
    // A copy would remove the same directory a second time, while the first object may still be
    // using it.
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    [[nodiscard]] bool ready() const { return !path_.empty(); }

private:
    fs::path previous_;
    fs::path path_;
};

struct SoakCase {
    const char* name;
    const Theme* theme;
    std::uint32_t randomState;
    std::uint32_t keySeed;
};
// Lets the test library print a case by its name instead of dumping the bytes of the struct.
void PrintTo(const SoakCase& c, std::ostream* out) { *out << c.name; }

class RandomKeySoak : public ::testing::TestWithParam<SoakCase> {};

TEST_P(RandomKeySoak, StateStaysConsistentAfterEveryKey) {
    const SoakCase& c = GetParam();
    const ScratchDirectory directory;
    ASSERT_TRUE(directory.ready());
    const std::vector<std::string> keys = randomKeys(40000, c.keySeed);

    Soak record;
    record.keys = &keys;
    soak = &record;
    scripted::reset();
    // Queued after the reset, which would drop them, and before the watcher is set, which works
    // out its key index from the number of keys left.
    scripted::pushKeys(keys);
    scripted::setPollWatcher(watchPoll);

    // A run ends with N to "Play again?"; the next one goes on with the next keys
    // and the random state where the last one left it.
    std::uint32_t state = c.randomState;
    int runs = 0;
    while (scripted::keysLeft() > 0) {
        GameState game;
        record.game = &game;
        // The game is new for each run and so is the comparison. The tallies, and the position in
        // the keys, go on across runs.
        record.previous.reset();
        ++runs;
        try {
            EXPECT_EQ(runProgram(game, *c.theme, state), 0);
        } catch (const scripted::KeysExhausted&) {
            // Keys usually run out in the middle of a game. The exception then cuts the run short,
            // so the console is closed here, and no random state is carried on.
            closeConsole();
            break;
        }
        state = randomState();
    }
    // The watcher goes first and the pointer after it, because `record` is a local that is gone
    // once the test returns.
    scripted::setPollWatcher(nullptr);
    soak = nullptr;

    EXPECT_EQ(record.failures, 0);
    // The soak must have reached what it checks, or it proves nothing.
    EXPECT_GT(runs, 1);
    EXPECT_GT(record.seen.games, 20);
    EXPECT_GT(record.seen.chaseRounds, 0);
    EXPECT_GT(record.seen.wounds, 0);
    EXPECT_GT(record.seen.doctors, 0);
    EXPECT_GT(record.seen.spaceBought, 0);
    EXPECT_GT(record.seen.weaponsBought, 0);
    // The counts go into the test report, where a run that barely clears the minimums above can be
    // noticed.
    RecordProperty("games", record.seen.games);
    RecordProperty("polls", record.seen.polls);
    RecordProperty("chases", record.seen.chaseRounds);
    RecordProperty("wounds", record.seen.wounds);
    RecordProperty("doctors", record.seen.doctors);
    RecordProperty("spaceBought", record.seen.spaceBought);
    RecordProperty("weaponsBought", record.seen.weaponsBought);
}

INSTANTIATE_TEST_SUITE_P(Soak, RandomKeySoak,
                         ::testing::Values(SoakCase{"ThemeA", &kThemeA, 0x3A17C5, 20240601},
                                           SoakCase{"ThemeB", &kThemeB, 0x91D3E2, 19961205}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace

// The two shipped themes: every row as wide as the screen it is printed on
// expects, the rows both games share kept equal, the songs in their credit
// form, the status box's title row, and the places and goods a new game reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "themes/theme.hpp"

namespace kavelmir {

namespace {

struct ThemeCase {
    const char* label;
    const Theme* theme;
};
const ThemeCase kThemes[] = {{"gravolta", &kGravoltaTheme}, {"kavelmir", &kKavelmirTheme}};

std::string_view textOf(const Theme& theme, Slot slot) { return theme.text(slot); }

struct SlotWidth {
    Slot slot;
    std::size_t width;
};

// The width each row was laid out with; the screens are drawn around these.
constexpr SlotWidth kLaidOutWidth[] = {
    {Slot::intro_title, 17},      {Slot::intro_line1, 76},       {Slot::intro_line2, 73},
    {Slot::intro_line3, 50},      {Slot::intro_line4, 78},       {Slot::intro_line5, 76},
    {Slot::intro_line6, 50},      {Slot::intro_closing, 75},     {Slot::spike_bust_lead, 17},
    {Slot::spike_bust_tail, 30},  {Slot::spike_demand_lead, 20}, {Slot::spike_demand_tail, 22},
    {Slot::flood_item1, 55},      {Slot::flood_item3, 35},       {Slot::flood_item5, 66},
    {Slot::flood_item12_a, 44},   {Slot::flood_item12_b, 31},    {Slot::loan_offer, 41},
    {Slot::bank_offer, 35},       {Slot::panel_header_row, 78},  {Slot::price_board_heading, 39},
    {Slot::buy_prompt, 26},       {Slot::sell_prompt, 27},       {Slot::travel_prompt, 16},
    {Slot::travel_banner, 12},    {Slot::stash_loss_item3, 66},  {Slot::stash_loss_item12, 66},
    {Slot::gun_name_b, 7},        {Slot::gun_name_3, 11},        {Slot::gun_name_r, 5},
    {Slot::gun_name_s, 22},       {Slot::capacity_offer, 54},    {Slot::dare_line, 67},
    {Slot::dare_prompt, 20},      {Slot::dare_result1, 71},      {Slot::dare_result2, 48},
    {Slot::quip_intro, 42},       {Slot::quip_afterthought, 46}, {Slot::friend_borrow_tail, 28},
    {Slot::friend_gift_tail, 11}, {Slot::dogs_loss, 45},         {Slot::find_place, 30},
    {Slot::cash_loss, 31},        {Slot::stop_plain, 12},        {Slot::stop_smoke_lead, 8},
    {Slot::stop_item12, 6},       {Slot::stop_alt1, 6},          {Slot::stop_alt2, 7},
    {Slot::stop_alt3, 10},        {Slot::quip_01, 58},           {Slot::quip_02, 34},
    {Slot::quip_03, 48},          {Slot::quip_04, 43},           {Slot::quip_05, 30},
    {Slot::quip_06, 65},          {Slot::quip_07, 33},           {Slot::quip_08, 43},
    {Slot::quip_09, 26},          {Slot::quip_10, 31},           {Slot::quip_11, 29},
    {Slot::quip_12, 41},          {Slot::quip_13, 26},           {Slot::quip_14, 32},
    {Slot::quip_15, 27},          {Slot::quip_16, 25},           {Slot::quip_17, 47},
    {Slot::quip_18, 32},          {Slot::quip_19, 32},           {Slot::quip_20, 64},
    {Slot::quip_21, 51},          {Slot::quip_22, 37},           {Slot::quip_23, 40},
    {Slot::quip_24, 22},          {Slot::quip_25, 16},           {Slot::quip_26, 39},
    {Slot::quip_27, 48},          {Slot::quip_28_lead, 31},      {Slot::quip_28_title, 10},
    {Slot::quip_29_lead, 9},      {Slot::quip_29_body, 39},      {Slot::quip_30, 28},
    {Slot::quip_other, 25},       {Slot::song_01, 37},           {Slot::song_02, 27},
    {Slot::song_03, 42},          {Slot::song_04, 35},           {Slot::song_05, 35},
    {Slot::song_06, 18},          {Slot::song_07, 30},           {Slot::song_08, 44},
    {Slot::song_09, 34},          {Slot::song_10, 36},           {Slot::song_11, 30},
    {Slot::song_12, 34},          {Slot::song_13, 37},           {Slot::song_14, 31},
    {Slot::song_15, 44},          {Slot::song_16, 36},           {Slot::song_17, 15},
    {Slot::song_other, 40},       {Slot::chase_lead, 20},        {Slot::chase_tail, 32},
    {Slot::chase_cry1, 7},        {Slot::chase_cry2, 12},        {Slot::chase_cry3, 9},
    {Slot::chase_cry4, 10},       {Slot::escape_ok, 29},         {Slot::player_shoots, 23},
    {Slot::player_hits, 40},      {Slot::player_misses, 41},     {Slot::enemy_shoots, 29},
    {Slot::enemy_hits, 47},       {Slot::player_killed, 36},     {Slot::enemy_misses, 43},
    {Slot::enemy_wiped_out, 24},  {Slot::loot_place, 29},        {Slot::anonymous_name, 14},
    {Slot::you_marker, 11},
};

struct WordForWord {
    Slot slot;
    std::size_t width;
    std::string_view text;
};

// Rows kept word for word although the names in them make them narrower or
// wider than the width their row was laid out with. Nothing lines up with the
// end of any of them (the title stands at a fixed column, the others end their
// line or are followed straight away by the price or the answer), so the
// difference moves nothing else on the screen.
constexpr WordForWord kWordForWordGravolta[] = {
    {Slot::intro_title, 12, "**Gravolta**"},                                                              // 5 narrower
    {Slot::intro_closing, 70, " Gravolta is Dirtbikecore as fuck! Vroooooooooooooooooooooooooooooom!!"},  // 5 narrower
};
constexpr WordForWord kWordForWordKavelmir[] = {
    {Slot::intro_line2, 72, " imaginary drug market.  Kavelmir is an All-American game which features"},  // 1 narrower
    {Slot::flood_item5, 68, " Ferris has gone lude krazy! Buy his special vinage 1970's ludes!   "},      // 2 wider
    {Slot::loan_offer, 40, " Would you like to visit Lenny Vorhaus? "},                                   // 1 narrower
    {Slot::stash_loss_item3, 64, " Rusty Colfax swings by and smokes up a bunch of your hash! Cool"},     // 2 narrower
    {Slot::capacity_offer, 56, " Want a radical Cash Dorrance Trenchcoat? Cheap, only  $"},               // 2 wider
    {Slot::quip_intro, 41, " Drunken Wes sitting next to you said,   "},                                  // 1 narrower
    {Slot::find_place, 29, " on the couch at Hank's house"},                                              // 1 narrower
};

TEST(ThemeTexts, EveryRowHasItsLaidOutWidthOrIsOneOfTheRowsKeptWordForWord) {
    // The width table itself must name every slot once, or a slot would go unchecked.
    std::array<int, kSlotCount> listed{};
    for (const SlotWidth& row : kLaidOutWidth) {
        ++listed[static_cast<std::size_t>(row.slot)];
    }
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        EXPECT_EQ(listed[i], 1) << "slot index " << i;
    }

    const std::vector<WordForWord> wordForWord[] = {
        {std::begin(kWordForWordGravolta), std::end(kWordForWordGravolta)},
        {std::begin(kWordForWordKavelmir), std::end(kWordForWordKavelmir)},
    };
    for (std::size_t t = 0; t < std::size(kThemes); ++t) {
        const Theme& theme = *kThemes[t].theme;
        for (const SlotWidth& row : kLaidOutWidth) {
            SCOPED_TRACE(std::string("theme ") + kThemes[t].label + ", slot index " +
                         std::to_string(static_cast<int>(row.slot)));
            const std::string_view text = textOf(theme, row.slot);
            const auto kept = std::find_if(wordForWord[t].begin(), wordForWord[t].end(),
                                           [&](const WordForWord& w) { return w.slot == row.slot; });
            if (kept == wordForWord[t].end()) {
                EXPECT_EQ(text.size(), row.width) << '"' << text << '"';
            } else {
                EXPECT_NE(kept->width, row.width);
                EXPECT_EQ(text, kept->text);
                EXPECT_EQ(text.size(), kept->width);
            }
        }
    }
}

// That every slot has one text of at most one line of printable characters
// the slot table proves while the themes are compiled; what it lets through
// is an empty text, and the names, which are not slots.
TEST(ThemeTexts, EveryTextSaysSomethingAndEveryNameFitsItsField) {
    const auto printable = [](std::string_view text) {
        return std::none_of(text.begin(), text.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 32 || byte == 127;
        });
    };
    for (const ThemeCase& tc : kThemes) {
        SCOPED_TRACE(std::string("theme ") + tc.label);
        for (std::size_t i = 0; i < kSlotCount; ++i) {
            EXPECT_FALSE(tc.theme->slots[i].empty()) << "slot index " << i;
        }
        for (std::string_view name : tc.theme->locationNames) {
            // The panel centres the name in its 15-column field between two walls.
            EXPECT_LE(name.size(), 15U) << '"' << name << '"';
            EXPECT_TRUE(printable(name)) << '"' << name << '"';
        }
        for (std::string_view name : tc.theme->itemNames) {
            EXPECT_LE(name.size(), 9U) << '"' << name << '"';  // the catalogue's name field
            EXPECT_TRUE(printable(name)) << '"' << name << '"';
        }
    }
}

TEST(ThemeTexts, SharedRowsAreTheSameInBothGames) {
    const Slot shared[] = {
        Slot::intro_line5, Slot::intro_line6,  Slot::spike_bust_lead, Slot::spike_demand_tail, Slot::quip_04,
        Slot::quip_08,     Slot::quip_09,      Slot::quip_10,         Slot::quip_11,           Slot::quip_12,
        Slot::quip_16,     Slot::quip_18,      Slot::quip_20,         Slot::quip_23,           Slot::quip_25,
        Slot::quip_27,     Slot::quip_28_lead, Slot::quip_28_title,   Slot::quip_29_lead,      Slot::quip_29_body,
        Slot::quip_30,     Slot::quip_other,   Slot::chase_cry2,      Slot::chase_cry3,        Slot::chase_cry4,
        Slot::song_02,     Slot::song_04,      Slot::song_05,         Slot::song_06,           Slot::song_07,
        Slot::song_08,     Slot::song_09,      Slot::song_10,         Slot::song_11,           Slot::song_12,
        Slot::song_13,     Slot::song_14,      Slot::song_15,         Slot::song_16,           Slot::song_other,
    };
    for (Slot slot : shared) {
        EXPECT_EQ(textOf(kGravoltaTheme, slot), textOf(kKavelmirTheme, slot))
            << "slot index " << static_cast<int>(slot);
    }
    // And the games do tell themselves apart where they should.
    EXPECT_NE(textOf(kGravoltaTheme, Slot::song_01), textOf(kKavelmirTheme, Slot::song_01));
    EXPECT_NE(textOf(kGravoltaTheme, Slot::quip_14), textOf(kKavelmirTheme, Slot::quip_14));
}

// A credit is backquote, title, closing mark, " by ", performer.
void expectCredit(std::string_view text, char closingMark, std::size_t backquotes) {
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), '`');
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '`')), backquotes);
    const std::size_t close = text.find(closingMark, 1);
    ASSERT_NE(close, std::string_view::npos);
    EXPECT_GT(close, 1U) << "empty title";
    EXPECT_EQ(text.substr(close + 1, 4), " by ");
    EXPECT_GT(text.size(), close + 5) << "no performer";
}

TEST(ThemeTexts, SongsAreCreditsOfTitleAndPerformer) {
    for (const ThemeCase& tc : kThemes) {
        for (int n = 1; n <= 18; ++n) {
            const Slot slot = n == 18 ? Slot::song_other : songSlot(n);
            const std::string_view text = textOf(*tc.theme, slot);
            SCOPED_TRACE(std::string("theme ") + tc.label + ", song " + std::to_string(n) + ": " + std::string(text));
            if (n == 17) {
                // A bare title: nothing for the player's line to turn into quotes.
                EXPECT_EQ(text.find('`'), std::string_view::npos);
                EXPECT_EQ(text.find(" by "), std::string_view::npos);
                EXPECT_EQ(text.size(), 15U);
            } else if (n == 3 && tc.theme == &kKavelmirTheme) {
                // The title opens with a backquote and closes with an apostrophe,
                // so only its opening mark becomes a double quote on the screen.
                expectCredit(text, '\'', 1);
            } else {
                expectCredit(text, '`', 2);
            }
        }
    }
}

TEST(ThemeTexts, FreeRowsKeepTheMarksTheirScreensNeed) {
    struct Marks {
        const Theme* theme;
        Slot slot;
        std::string_view opening;
        std::string_view ending;
    };
    const Marks marks[] = {
        {&kGravoltaTheme, Slot::intro_line2, " ", ""},
        {&kGravoltaTheme, Slot::quip_26, "", " loves you more than you will know"},
        {&kGravoltaTheme, Slot::quip_28_lead, "", " "},   // the quoted title follows
        {&kGravoltaTheme, Slot::chase_tail, "", ".   "},  // after "with", the count and a blank
        {&kGravoltaTheme, Slot::player_hits, " ", ""},
        {&kGravoltaTheme, Slot::player_killed, " ", ""},
        {&kGravoltaTheme, Slot::enemy_wiped_out, " ", ""},
        {&kKavelmirTheme, Slot::intro_line1, " ", "Kavelmir is a simulation of an"},  // goes on in the next row
        {&kKavelmirTheme, Slot::intro_closing, " ", ""},
        {&kKavelmirTheme, Slot::travel_banner, " ", ""},
        {&kKavelmirTheme, Slot::stop_smoke_lead, "", " "},  // the thing smoked follows
        {&kKavelmirTheme, Slot::stop_item12, "", "."},
        {&kKavelmirTheme, Slot::stop_alt1, "", "."},
        {&kKavelmirTheme, Slot::stop_alt2, "", "."},
        {&kKavelmirTheme, Slot::stop_alt3, "", "."},
    };
    for (const Marks& m : marks) {
        const std::string_view text = textOf(*m.theme, m.slot);
        SCOPED_TRACE(std::string(text));
        EXPECT_TRUE(text.starts_with(m.opening));
        EXPECT_TRUE(text.ends_with(m.ending));
        if (m.opening.empty()) {
            EXPECT_NE(text.front(), ' ');
        }
    }
    // The travel banner is a blank and an eleven-letter nickname.
    const std::string_view banner = textOf(kKavelmirTheme, Slot::travel_banner).substr(1);
    EXPECT_EQ(banner.size(), 11U);
    EXPECT_TRUE(
        std::all_of(banner.begin(), banner.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }));
}

TEST(ThemeTexts, RowsDescribedByTheirLettersHoldExactlyThoseLetters) {
    const std::string expected[][2] = {
        {std::string(textOf(kGravoltaTheme, Slot::intro_line3)), std::string(50, ' ')},
        {std::string(textOf(kGravoltaTheme, Slot::intro_closing)),
         " Gravolta is Dirtbikecore as fuck! Vr" + std::string(30, 'o') + "m!!"},
        {std::string(textOf(kGravoltaTheme, Slot::flood_item5)),
         " Gnarly! Forks are on sale today!" + std::string(33, ' ')},
        {std::string(textOf(kGravoltaTheme, Slot::flood_item12_a)),
         " Dirtbikes rule! Lets go riding!" + std::string(12, ' ')},
        {std::string(textOf(kGravoltaTheme, Slot::flood_item12_b)), " Wh" + std::string(27, 'e') + "!"},
    };
    for (const auto& [actual, wanted] : expected) {
        EXPECT_EQ(actual, wanted);
    }
}

// The title row of the status box: 78 cells, double walls at columns 1, 31, 47
// and 78, "Stats" in the middle of the first field, the carrying word ten
// blanks into the last.
TEST(ThemeTexts, PanelHeaderRowLaysOutTheBoxTitles) {
    const struct {
        const Theme* theme;
        std::string_view word;
    } cases[] = {{&kGravoltaTheme, "Pick-up"}, {&kKavelmirTheme, "Trenchcoat"}};
    for (const auto& c : cases) {
        std::string expected(78, ' ');
        for (int wall : {1, 31, 47, 78}) {
            expected[static_cast<std::size_t>(wall - 1)] = '\xBA';
        }
        expected.replace(13, 5, "Stats");             // columns 14 to 18: twelve blanks on each side
        expected.replace(57, c.word.size(), c.word);  // from column 58
        EXPECT_EQ(textOf(*c.theme, Slot::panel_header_row), expected);
    }
}

TEST(ThemeData, LocationAndItemNamesAreTheGamesOwn) {
    const std::array<std::string_view, kLocations> locationsA = {"Honda",     "Varnes",       "Yamaha      ",
                                                                 "Kawasaki ", "Shitty Bikes", "Suzuki  "};
    const std::array<std::string_view, kLocations> locationsB = {"Hal's",     "Orono ",       "Hathorn Park",
                                                                 "Burnham  ", "Pittsfield  ", "Newport "};
    const std::array<std::string_view, kItems> itemsA = {"Seat",  "Shocks ", "Helmets", "Tires ",  "Forks", "Gas",
                                                         "Grips", "Oil",     "Gloves",  "Tools  ", "Speed", "Pads"};
    const std::array<std::string_view, kItems> itemsB = {"Acid",  "Cocaine", "Hashish", "Heroin",  "Ludes", "MDA",
                                                         "Opium", "PCP",     "Peyote",  "Shrooms", "Speed", "Weed"};
    EXPECT_EQ(kGravoltaTheme.locationNames, locationsA);
    EXPECT_EQ(kKavelmirTheme.locationNames, locationsB);
    EXPECT_EQ(kGravoltaTheme.itemNames, itemsA);
    EXPECT_EQ(kKavelmirTheme.itemNames, itemsB);
}

TEST(ThemeData, CatalogueNumbersDriveTheDailyPrices) {
    struct Row {
        int basePrice, spread, surgeFlag, floodFlag;
    };
    const Row expected[kItems] = {
        {1000, 3500, 0, -1}, {15000, 15000, -1, 0}, {450, 900, 0, -1}, {5000, 9000, -1, 0},
        {10, 50, 0, -1},     {1500, 3000, 0, 0},    {500, 800, -1, 0}, {1000, 2500, 0, 0},
        {200, 500, 0, 0},    {600, 750, 0, 0},      {70, 180, -1, 0},  {300, 600, 0, -1},
    };
    for (std::size_t i = 0; i < static_cast<std::size_t>(kItems); ++i) {
        SCOPED_TRACE("item " + std::to_string(i + 1));
        EXPECT_EQ(kCatalogueNumbers[i].basePrice, expected[i].basePrice);
        EXPECT_EQ(kCatalogueNumbers[i].spread, expected[i].spread);
        EXPECT_EQ(kCatalogueNumbers[i].surgeFlag, expected[i].surgeFlag);
        EXPECT_EQ(kCatalogueNumbers[i].floodFlag, expected[i].floodFlag);
    }
}

TEST(ThemeData, EachThemeAnswersForTextsAndNamesCountedFromOne) {
    EXPECT_EQ(kGravoltaTheme.text(Slot::travel_prompt), "Where to, dude ?");
    EXPECT_EQ(kGravoltaTheme.locationName(3), "Yamaha      ");
    EXPECT_EQ(kGravoltaTheme.itemName(10), "Tools  ");
    EXPECT_EQ(kKavelmirTheme.text(Slot::travel_prompt), "Where to, chump?");
    EXPECT_EQ(kKavelmirTheme.locationName(1), "Hal's");
    EXPECT_EQ(kKavelmirTheme.itemName(12), "Weed");
}

}  // namespace

}  // namespace kavelmir

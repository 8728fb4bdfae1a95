#include "support/encounter_theme.hpp"

#include <utility>

namespace kavelmir {

namespace {

Theme makeEncounterTheme() {
    Theme theme{};
    auto set = [&theme](Slot slot, std::string_view text) { theme.slots[static_cast<std::size_t>(slot)] = text; };

    set(Slot::panel_header_row,
        "\xBA            Stats            \xBA               \xBA          Trenchcoat          \xBA");
    set(Slot::price_board_heading, "Malibu Dude! Want some fucking drugs ?:");
    set(Slot::loan_offer, " Would you like to visit Lenny Vorhaus? ");
    set(Slot::bank_offer, " Go to the Pittsfield Credit Union ");

    set(Slot::stash_loss_item3, " Rusty Colfax swings by and smokes up a bunch of your hash! Cool");
    set(Slot::stash_loss_item12, " A hippy smokes some of your weed and you punch his fucking head! ");
    set(Slot::gun_name_b, "Grenade");
    set(Slot::gun_name_3, "Guard Dog  ");
    set(Slot::gun_name_r, "Hip  ");
    set(Slot::gun_name_s, "Cool Renegade Shotgun ");
    set(Slot::capacity_offer, " Want a radical Cash Dorrance Trenchcoat? Cheap, only  $");
    set(Slot::dare_line, " Rednecks are having a party in Burnham. They have guns and whiskey");
    set(Slot::dare_prompt, " Want to go with em ");
    set(Slot::dare_result1, " You went and they partied it up all night long, hardcore BurnhamStyle!");
    set(Slot::dare_result2, " Then you died cause you were killed by Rednecks");
    set(Slot::quip_intro, " Drunken Wes sitting next to you said,   ");
    set(Slot::quip_afterthought, " (then he bitches at Lou for another hour)   .");
    set(Slot::friend_borrow_tail, " borrows some hash from you.");
    set(Slot::friend_gift_tail, " some weed.");
    set(Slot::dogs_loss, " You did up some drugs! I'm so fucked up man!");
    set(Slot::find_place, " on the couch at Hank's house");
    set(Slot::cash_loss, " You were mugged in the Magnet!");
    set(Slot::stop_plain, "take a piss.");
    set(Slot::stop_smoke_lead, "puff on ");
    set(Slot::stop_item12, "bong.");
    set(Slot::stop_alt1, "pipe.");
    set(Slot::stop_alt2, "cheroot.");
    set(Slot::stop_alt3, "cigarillo.");

    // Remark n says "remark n" and a word or two, so each one is told apart.
    static constexpr std::array<std::string_view, 27> kRemarks = {
        "remark 1 on ducks",     "remark 2 on print",
        "remark 3 on beer",      "remark 4 on travel",
        "remark 5 on hair",      "remark 6 on taxes",
        "remark 7 on drink",     "remark 8 on mothers",
        "remark 9 on highs",     "remark 10 on coasts",
        "remark 11 on hippies",  "remark 12 on money",
        "remark 13 on looks",    "remark 14 on rulers",
        "remark 15 on rulers",   "remark 16 on TV",
        "remark 17 on rulers",   "remark 18 on wars",
        "remark 19 on nights",   "remark 20 on brains",
        "remark 21 on causes",   "remark 22 on prints",
        "remark 23 on winners",  "remark 24 on slogans",
        "remark 25 on walruses", "  Lou loves you more than you will know",
        "remark 27 on hair dye"};
    for (int n = 1; n <= 27; ++n) {
        set(quipSlot(n), kRemarks[static_cast<std::size_t>(n - 1)]);
    }
    set(Slot::quip_28_lead, "Wasn't that actress great in ");
    set(Slot::quip_28_title, "Some Movie");
    set(Slot::quip_29_lead, "Just say ");
    set(Slot::quip_29_body, "No... well, maybe... ok, what the hell!");
    set(Slot::quip_30, "Would you like a jelly baby?");
    set(Slot::quip_other, "Drugs can be your friend!");

    static constexpr std::array<std::string_view, 17> kSongs = {"`Song One` by The Firsts",
                                                                "`Song Two` by The Seconds",
                                                                "`Song Three' by The Thirds",
                                                                "`Song Four` by The Fourths",
                                                                "`Song Five` by The Fifths",
                                                                "`Six` by Sixes",
                                                                "`Song Seven` by The Sevens",
                                                                "`Song Eight` by The Eighths",
                                                                "`Song Nine` by The Ninths",
                                                                "`Song Ten` by The Tenths",
                                                                "`Eleven` by Elevens",
                                                                "`Song Twelve` by Twelves",
                                                                "`Song Thirteen` by Thirteens",
                                                                "`Fourteen` by Fourteens",
                                                                "`Song Fifteen` by Fifteens",
                                                                "`Sixteen` by The Sixteens",
                                                                "Bare Seventeen!"};
    for (int n = 1; n <= 17; ++n) {
        set(songSlot(n), kSongs[static_cast<std::size_t>(n - 1)]);
    }
    set(Slot::song_other, "`Any Other Song` by Anybody At All");

    set(Slot::chase_lead, " Officer Drevlin and");
    set(Slot::chase_tail, "of his deputies are chasing you!");
    set(Slot::chase_cry1, "  Poop!");
    set(Slot::chase_cry2, "  Holy shit!");
    set(Slot::chase_cry3, "  HELP!!!");
    set(Slot::chase_cry4, "  Oh FUCK!");
    set(Slot::escape_ok, " You lost them in the bushes.");
    set(Slot::player_shoots, " You're firing on them!");
    set(Slot::player_hits, " You're firing on them!  You killed one!");
    set(Slot::player_misses, " You're firing on them!  You missed them!");
    set(Slot::enemy_shoots, " They are firing on you, man!");
    set(Slot::enemy_hits, " They are firing on you, man!  You've been hit!");
    set(Slot::player_killed, " They wasted you, man!  What a drag!");
    set(Slot::enemy_misses, " They are firing on you, man!  They missed!");
    set(Slot::enemy_wiped_out, " You killed all of them!");
    set(Slot::loot_place, " on Officer Drevlins carcass!");
    set(Slot::anonymous_name, "I suck, Sorry.");

    theme.locationNames = {"Hal's", "Orono ", "Hathorn Park", "Burnham  ", "Pittsfield  ", "Newport "};
    theme.itemNames = {"Acid",  "Cocaine", "Hashish", "Heroin",  "Ludes", "MDA",
                       "Opium", "PCP",     "Peyote",  "Shrooms", "Speed", "Weed"};
    return theme;
}

}  // namespace

const Theme& encounterTheme() {
    static const Theme theme = makeEncounterTheme();
    return theme;
}

}  // namespace kavelmir

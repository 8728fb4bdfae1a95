// The kavelmir theme, the street-market game: street drugs dealt around a handful of
// small towns, an officer and his deputies on the player's tail and gunfights.
//
// Every text is printed exactly as it stands here: a leading blank indents the
// line by one column, and trailing blanks are printed (and counted) as well.

#include "themes/slot_table.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

// The title row of the status box, 78 characters: double walls at columns 1,
// 31, 47 and 78, "Stats" centred in the first field, the location's field left
// blank for the panel to fill, and the carrying word ten blanks into the last.
// clang-format off
constexpr std::string_view kPanelHeaderRow =
    "\xBA" "            Stats            "
    "\xBA" "               "
    "\xBA" "          Trenchcoat          "
    "\xBA";
// clang-format on

constexpr SlotText kKavelmirSlots[] = {
    // introduction
    {Slot::intro_title, "K-Vale   KAVELMIR"},
    {Slot::intro_line1, " Welcome to the backroads of old mill towns.  Kavelmir is a simulation of an"},
    {Slot::intro_line2, " imaginary drug market.  Kavelmir is an All-American game which features"},
    {Slot::intro_line3, " buying, selling, and trying to get past the cops!"},
    {Slot::intro_line4, " The first thing you need to do is buy a fuckload of Coke and Herion.    After"},
    {Slot::intro_line5, " that, your goal is to make as much money as possible (and stay alive)!  You"},
    {Slot::intro_line6, " have one month of game time to make your fortune."},
    {Slot::intro_closing, " Kavelmir is small-town hardcore! Keep your head down and your coat full!!!"},
    // market events
    {Slot::spike_bust_lead, " Cops made a big "},
    {Slot::spike_bust_tail, " bust!  Sell that shit now!   "},  // 3 trailing blanks
    {Slot::spike_demand_lead, " Fuckups are buying "},
    {Slot::spike_demand_tail, " at outrageous prices!"},
    {Slot::flood_item1, " The market has been flooded with cheap home-made acid!"},
    {Slot::flood_item3, " Cheap Hash, Baby! Damn cheap Hash!"},
    {Slot::flood_item5, " Ferris has gone lude krazy! Buy his special vinage 1970's ludes!   "},  // 3 trailing blanks
    {Slot::flood_item12_a, " Harvest time in Burnham! Rednecks go nuts!!"},
    {Slot::flood_item12_b, " Weed prices have bottomed out!"},
    // lenders
    {Slot::loan_offer, " Would you like to visit Lenny Vorhaus? "},
    {Slot::bank_offer, " Go to the Pittsfield Credit Union "},
    // panel, board, trading and travel
    {Slot::panel_header_row, kPanelHeaderRow},
    {Slot::price_board_heading, "Malibu Dude! Want some fucking drugs ?:"},
    {Slot::buy_prompt, " What you need, fool?     "},  // 5 trailing blanks
    {Slot::sell_prompt, " What do you wish to dump? "},
    {Slot::travel_prompt, "Where to, chump?"},
    {Slot::travel_banner, " Sticksville"},
    // random events
    {Slot::stash_loss_item3, " Rusty Colfax swings by and smokes up a bunch of your hash! Cool"},
    {Slot::stash_loss_item12, " A hippy smokes some of your weed and you punch his fucking head! "},
    {Slot::gun_name_b, "Grenade"},
    {Slot::gun_name_3, "Guard Dog  "},
    {Slot::gun_name_r, "Hip  "},
    {Slot::gun_name_s, "Cool Renegade Shotgun "},
    {Slot::capacity_offer, " Want a radical Cash Dorrance Trenchcoat? Cheap, only  $"},
    {Slot::dare_line, " Rednecks are having a party in Burnham. They have guns and whiskey"},
    {Slot::dare_prompt, " Want to go with em "},
    {Slot::dare_result1, " You went and they partied it up all night long, hardcore BurnhamStyle!"},
    {Slot::dare_result2, " Then you died cause you were killed by Rednecks"},
    {Slot::quip_intro, " Drunken Wes sitting next to you said,   "},  // 3 trailing blanks
    {Slot::quip_afterthought, " (then he bitches at Lou for another hour)   ."},
    {Slot::friend_borrow_tail, " borrows some hash from you."},
    {Slot::friend_gift_tail, " some weed."},
    {Slot::dogs_loss, " You did up some drugs! I'm so fucked up man!"},
    {Slot::find_place, " on the couch at Hank's house"},
    {Slot::cash_loss, " You were mugged in the Magnet!"},
    {Slot::stop_plain, "take a piss."},
    {Slot::stop_smoke_lead, "blaze a "},
    {Slot::stop_item12, "blunt."},
    {Slot::stop_alt1, "fatty."},
    {Slot::stop_alt2, "stogie."},
    {Slot::stop_alt3, "cigarillo."},
    // bystanders' remarks
    {Slot::quip_01, "Tell me a joke, punk, so I know where to punch you first!!"},
    {Slot::quip_02, "I like to print stuff. It is fun. "},
    {Slot::quip_03, "Go buy me some Honey Brown at the Maine Store.  "},
    {Slot::quip_04, "So I think I'm going to Amsterdam this year"},
    {Slot::quip_05, "Son, you need a proper haircut"},
    {Slot::quip_06, "Every politician in this state ought to be run out on a rail, man"},
    {Slot::quip_07, "I wasn't always a drunk, you know"},
    {Slot::quip_08, "Does your mother know you're a dope dealer?"},
    {Slot::quip_09, "Are you high on something?"},
    {Slot::quip_10, "Oh, you must be from California"},
    {Slot::quip_11, "I used to be a hippie, myself"},
    {Slot::quip_12, "There's nothing like having lots of money"},
    {Slot::quip_13, "You look like an reprobate"},
    {Slot::quip_14, "That last President was the pits"},
    {Slot::quip_15, "Bum! The senator eats paste"},
    {Slot::quip_16, "Haven't I seen you on TV?"},
    {Slot::quip_17, "Our governor is the greatest man who ever lived"},
    {Slot::quip_18, "We're winning the war for drugs!"},
    {Slot::quip_19, "A day without beer is like night"},
    {Slot::quip_20, "We only use 20% of our brains, so why not burn out the other 80%"},
    {Slot::quip_21, "Give a buck to help our party buy the county votes!"},
    {Slot::quip_22, "I'd like to sell you an quality print"},
    {Slot::quip_23, "Winners don't do drugs... unless they do"},
    {Slot::quip_24, "Beer is a vegetable!!!"},
    {Slot::quip_25, "I am the walrus!"},
    {Slot::quip_26, "  Lou loves you more than you will know"},
    {Slot::quip_27, "I feel an unaccountable urge to dye my hair blue"},
    {Slot::quip_28_lead, "Wasn't the actress fabulous in "},
    {Slot::quip_28_title, "Moose Rain"},
    {Slot::quip_29_lead, "Just say "},
    {Slot::quip_29_body, "No... well, maybe... ok, what the hell!"},
    {Slot::quip_30, "Would you like a jelly baby?"},
    {Slot::quip_other, "Drugs can be your friend!"},
    // songs
    {Slot::song_01, "`Trenchcoat Lullaby` by The Hay Mites"},
    {Slot::song_02, "`Berm Burner` by Brake Dust"},
    {Slot::song_03, "`Corner Store Boogie' by The Stoop Sitters"},
    {Slot::song_04, "`Dead Engine Waltz` by Haybale Hiss"},
    {Slot::song_05, "`Tailgate Moon` by Lumberyard Ghost"},
    {Slot::song_06, "`Roost` by Tin Can"},
    {Slot::song_07, "`Sawdust Halo` by Pallet Fires"},
    {Slot::song_08, "`Midnight at the Feed Store` by Henhouse Hum"},
    {Slot::song_09, "`Cold Coffee Blues` by Moth Parade"},
    {Slot::song_10, "`Gravel Pit Serenade` by Mudflappers"},
    {Slot::song_11, "`Quarry Road` by Rusted Hinges"},
    {Slot::song_12, "`Pickup Truck Angel` by Wrong Exit"},
    {Slot::song_13, "`Chrome and Feathers` by The Gas Cans"},
    {Slot::song_14, "`Whoop-de-doo Love` by Flatspot"},
    {Slot::song_15, "`My Baby Rides a Rusty Bike` by Choke Cables"},
    {Slot::song_16, "`Mud in the Carburetor` by Fork Seal"},
    {Slot::song_17, "Back Alley Reel"},
    {Slot::song_other, "`Porch Light on the Prairie` by Tin Hymn"},
    // police chase
    {Slot::chase_lead, " Officer Drevlin and"},
    {Slot::chase_tail, "of his deputies are chasing you!"},
    {Slot::chase_cry1, "  Poop!"},
    {Slot::chase_cry2, "  Holy shit!"},
    {Slot::chase_cry3, "  HELP!!!"},
    {Slot::chase_cry4, "  Oh FUCK!"},
    {Slot::escape_ok, " You lost them in the bushes."},
    {Slot::player_shoots, " You're firing on them!"},
    {Slot::player_hits, " You're firing on them!  You killed one!"},
    {Slot::player_misses, " You're firing on them!  You missed them!"},
    {Slot::enemy_shoots, " They are firing on you, man!"},
    {Slot::enemy_hits, " They are firing on you, man!  You've been hit!"},
    {Slot::player_killed, " They wasted you, man!  What a drag!"},
    {Slot::enemy_misses, " They are firing on you, man!  They missed!"},
    {Slot::enemy_wiped_out, " You killed all of them!"},
    {Slot::loot_place, " on Officer Drevlins carcass!"},
    // names and high scores
    {Slot::anonymous_name, "I suck, Sorry."},
    {Slot::you_marker, "**You Suck*"},
};

}  // namespace

// Names are tied to the rest of the game only by position, so reordering them changes which prices
// and messages they go with. "Weed" is item 12 at index 11, priced by row {300, 600, 0, -1} and
// matched by the flood_item12 texts; "Cocaine" is item 2 at index 1, whose surge flag is set.
// Blanks at the end of a name, as in "Orono ", belong to it and come back from the lookups
// untrimmed. verifyRecording also falls back on this theme when a recording's header names neither
// program, so it is needed even where the other theme is being played.
constinit const Theme kKavelmirTheme{
    makeSlotTable(kKavelmirSlots),
    // Location 1 is home, where the lender and the bank are.
    {
        "Hal's",
        "Orono ",
        "Hathorn Park",
        "Burnham  ",
        "Pittsfield  ",
        "Newport ",
    },
    {
        "Acid",
        "Cocaine",
        "Hashish",
        "Heroin",
        "Ludes",
        "MDA",
        "Opium",
        "PCP",
        "Peyote",
        "Shrooms",
        "Speed",
        "Weed",
    },
};

}  // namespace kavelmir

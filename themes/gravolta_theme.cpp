// The gravolta theme, the motocross game: bike parts bought and sold between bike shops,
// a fighter's gang on the player's tail and grappling for fights.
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
    "\xBA" "          Pick-up             "
    "\xBA";
// clang-format on

constexpr SlotText kGravoltaSlots[] = {
    // introduction
    {Slot::intro_title, "**Gravolta**"},
    {Slot::intro_line1, " Based on Cody Varnes's dirtbiking lifestyle. Ragdoll over the handlebars!  "},
    {Slot::intro_line2, " Buy cheap parts, sell them dear, build a bike, and outrun the mean gang!"},
    {Slot::intro_line3, "                                                  "},  // 50 blanks
    {Slot::intro_line4, " The first thing you need to do is pay off your debt to the Loan Shark.  After"},
    {Slot::intro_line5, " that, your goal is to make as much money as possible (and stay alive)!  You"},
    {Slot::intro_line6, " have one month of game time to make your fortune."},
    {Slot::intro_closing, " Gravolta is Dirtbikecore as fuck! Vroooooooooooooooooooooooooooooom!!"},
    // market events
    {Slot::spike_bust_lead, " Cops made a big "},
    {Slot::spike_bust_tail, " bust!  Prices are outrageous!"},
    {Slot::spike_demand_lead, " Addicts are buying "},
    {Slot::spike_demand_tail, " at outrageous prices!"},
    {Slot::flood_item1, " The market has been flooded with cheap home-made seats"},
    {Slot::flood_item3, " The man is selling cheap tools!   "},                                 // 3 trailing blanks
    {Slot::flood_item5, " Gnarly! Forks are on sale today!                                 "},  // 33 trailing blanks
    {Slot::flood_item12_a, " Dirtbikes rule! Lets go riding!            "},                     // 12 trailing blanks
    {Slot::flood_item12_b, " Wheeeeeeeeeeeeeeeeeeeeeeeeeee!"},
    // lenders
    {Slot::loan_offer, " Would you like to visit the Loan Shark? "},
    {Slot::bank_offer, " Would you like to visit the Bank? "},
    // panel, board, trading and travel
    {Slot::panel_header_row, kPanelHeaderRow},
    {Slot::price_board_heading, "Hey dude, the prices of parts here are:"},
    {Slot::buy_prompt, " What do you wish to buy? "},
    {Slot::sell_prompt, " What do you wish to sell? "},
    {Slot::travel_prompt, "Where to, dude ?"},
    {Slot::travel_banner, " Vrooooooom!"},
    // random events
    {Slot::stash_loss_item3, " Your mama made brownies with some of your hash!  They were great!"},
    {Slot::stash_loss_item12, " Your mama made brownies with some of your weed!  They were great!"},
    {Slot::gun_name_b, "Baretta"},
    {Slot::gun_name_3, ".38 Special"},
    {Slot::gun_name_r, "Ruger"},
    {Slot::gun_name_s, "Saturday Night Special"},
    {Slot::capacity_offer, " Will you buy a new truck with a king cab and a dog  $"},
    {Slot::dare_line, " There is a jump that is super high! Are you man enough to take it?"},
    {Slot::dare_prompt, " Will you jump it?  "},
    {Slot::dare_result1,
     " You hit it in fourth gear and fly hundreds of feet in the air!        "},  // 8 trailing blanks
    {Slot::dare_result2, " Then you ragdoll over the handlebars. Bogus!   "},     // 3 trailing blanks
    {Slot::quip_intro, " The lady next to you in the stands said, "},
    {Slot::quip_afterthought, " (at least, you -think- that's what she said)."},
    {Slot::friend_borrow_tail, " borrows some Gas from you. "},
    {Slot::friend_gift_tail, " some Oil. "},
    {Slot::dogs_loss, " You dropped some Acid!  You lost some stuff!"},
    {Slot::find_place, " on a dead dude in the subway!"},
    {Slot::cash_loss, " You lost a motocross race!    "},  // 4 trailing blanks
    {Slot::stop_plain, "have a beer."},
    {Slot::stop_smoke_lead, "smoke a "},
    {Slot::stop_item12, "joint."},
    {Slot::stop_alt1, "cigar."},
    {Slot::stop_alt2, "Djarum."},
    {Slot::stop_alt3, "cigarette."},
    // bystanders' remarks
    {Slot::quip_01, "Wouldn't it be funny if everyone suddenly quacked at once?"},
    {Slot::quip_02, "The Pope was once Jewish, you know"},
    {Slot::quip_03, "I'll bet you have some really interesting dreams"},
    {Slot::quip_04, "So I think I'm going to Amsterdam this year"},
    {Slot::quip_05, "Son, you need a yellow haircut"},
    {Slot::quip_06, "I think it's wonderful what they're doing with incense these days"},
    {Slot::quip_07, "I wasn't always a woman, you know"},
    {Slot::quip_08, "Does your mother know you're a dope dealer?"},
    {Slot::quip_09, "Are you high on something?"},
    {Slot::quip_10, "Oh, you must be from California"},
    {Slot::quip_11, "I used to be a hippie, myself"},
    {Slot::quip_12, "There's nothing like having lots of money"},
    {Slot::quip_13, "You look like an aardvark!"},
    {Slot::quip_14, "That last President was the best"},
    {Slot::quip_15, "Ha! The senator eats paste!"},
    {Slot::quip_16, "Haven't I seen you on TV?"},
    {Slot::quip_17, "I think hemorrhoid commercials are really neat!"},
    {Slot::quip_18, "We're winning the war for drugs!"},
    {Slot::quip_19, "A day without dope is like night"},
    {Slot::quip_20, "We only use 20% of our brains, so why not burn out the other 80%"},
    {Slot::quip_21, "Give a buck to help save the endangered mud puddle!"},
    {Slot::quip_22, "I'd like to sell you an edible poodle"},
    {Slot::quip_23, "Winners don't do drugs... unless they do"},
    {Slot::quip_24, "Mufflers are for wimps"},
    {Slot::quip_25, "I am the walrus!"},
    {Slot::quip_26, "Momma loves you more than you will know"},
    {Slot::quip_27, "I feel an unaccountable urge to dye my hair blue"},
    {Slot::quip_28_lead, "Wasn't the actress fabulous in "},
    {Slot::quip_28_title, "Moose Rain"},
    {Slot::quip_29_lead, "Just say "},
    {Slot::quip_29_body, "No... well, maybe... ok, what the hell!"},
    {Slot::quip_30, "Would you like a jelly baby?"},
    {Slot::quip_other, "Drugs can be your friend!"},
    // songs
    {Slot::song_01, "`Holeshot Lullaby` by Sprocket Wrench"},
    {Slot::song_02, "`Berm Burner` by Brake Dust"},
    {Slot::song_03, "`Two Strokes From Home` by The Knobby Trio"},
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
    {Slot::song_17, "Kickstart Polka"},
    {Slot::song_other, "`Porch Light on the Prairie` by Tin Hymn"},
    // police chase
    {Slot::chase_lead, "   Haru Tamsen  with"},
    {Slot::chase_tail, "of his goons are chasing you.   "},  // 3 trailing blanks
    {Slot::chase_cry1, "  Damn!"},
    {Slot::chase_cry2, "  Holy shit!"},
    {Slot::chase_cry3, "  HELP!!!"},
    {Slot::chase_cry4, "  Oh FUCK!"},
    {Slot::escape_ok, " You lost them in the dirt.  "},
    {Slot::player_shoots, " You shoot their legs! "},
    {Slot::player_hits, " You heel hook one!  He taps out, dude! "},
    {Slot::player_misses, " You triangle choke em!  You missed it!  "},
    {Slot::enemy_shoots, " They shoot your legs, dude! "},
    {Slot::enemy_hits, " They armbar you and it fucking hurts, dude!   "},  // 3 trailing blanks
    {Slot::player_killed, " They choke you out for good, dude! "},
    {Slot::enemy_misses, " They americana you,man! You slip out, dude"},
    {Slot::enemy_wiped_out, " You beat all of them!  "},
    {Slot::loot_place, " on Haru Tamsen's dead body! "},
    // names and high scores
    {Slot::anonymous_name, "Mystery Dealer"},
    {Slot::you_marker, "*** YOU ***"},
};

}  // namespace

// The initialisers are positional: slot texts, then place names, then item names, following the
// member order in Theme. constinit makes the build fail if the object can't be a compile-time
// constant, so it is ready before any run-time initialiser could read it. makeSlotTable rejects a
// missing or repeated slot, but the name lists have no such check: a list that is too long won't
// compile, while one that is too short leaves empty names at its end. Order is meaning here: item
// 5 is "Forks" at index 4, which shares its number with price row {10, 50, 0, -1} and the
// flood_item5 text.
constinit const Theme kGravoltaTheme{
    makeSlotTable(kGravoltaSlots),
    // Location 1 is home, where the lender and the bank are.
    {
        "Honda",
        "Varnes",
        "Yamaha      ",
        "Kawasaki ",
        "Shitty Bikes",
        "Suzuki  ",
    },
    {
        "Seat",
        "Shocks ",
        "Helmets",
        "Tires ",
        "Forks",
        "Gas",
        "Grips",
        "Oil",
        "Gloves",
        "Tools  ",
        "Speed",
        "Pads",
    },
};

}  // namespace kavelmir

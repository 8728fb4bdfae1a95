#pragma once
// Everything the two programs say differently: the text slots and the data
// lines (location names, item names and the catalogue's numbers).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "themes/catalogue.hpp"

namespace kavelmir {

// clang-format off
enum class Slot : int {
    // introduction
    intro_title, intro_line1, intro_line2, intro_line3, intro_line4, intro_line5, intro_line6, intro_closing,
    // market events
    spike_bust_lead, spike_bust_tail, spike_demand_lead, spike_demand_tail,
    flood_item1, flood_item3, flood_item5, flood_item12_a, flood_item12_b,
    // lenders
    loan_offer, bank_offer,
    // panel, board, trading and travel
    panel_header_row, price_board_heading, buy_prompt, sell_prompt, travel_prompt, travel_banner,
    // random events
    stash_loss_item3, stash_loss_item12,
    gun_name_b, gun_name_3, gun_name_r, gun_name_s,
    capacity_offer, dare_line, dare_prompt, dare_result1, dare_result2,
    quip_intro, quip_afterthought, friend_borrow_tail, friend_gift_tail, dogs_loss, find_place, cash_loss,
    stop_plain, stop_smoke_lead, stop_item12, stop_alt1, stop_alt2, stop_alt3,
    // bystanders' remarks
    quip_01, quip_02, quip_03, quip_04, quip_05, quip_06, quip_07, quip_08, quip_09, quip_10,
    quip_11, quip_12, quip_13, quip_14, quip_15, quip_16, quip_17, quip_18, quip_19, quip_20,
    quip_21, quip_22, quip_23, quip_24, quip_25, quip_26, quip_27,
    quip_28_lead, quip_28_title, quip_29_lead, quip_29_body, quip_30, quip_other,
    // songs
    song_01, song_02, song_03, song_04, song_05, song_06, song_07, song_08, song_09,
    song_10, song_11, song_12, song_13, song_14, song_15, song_16, song_17, song_other,
    // police chase
    chase_lead, chase_tail, chase_cry1, chase_cry2, chase_cry3, chase_cry4,
    escape_ok, player_shoots, player_hits, player_misses,
    enemy_shoots, enemy_hits, player_killed, enemy_misses, enemy_wiped_out, loot_place,
    // names and high scores
    anonymous_name, you_marker,

    count
};
// clang-format on

inline constexpr std::size_t kSlotCount = static_cast<std::size_t>(Slot::count);

// Slot `quip_01` + (n - 1) is remark n; `song_01` + (n - 1) is song n.
[[nodiscard]] constexpr Slot quipSlot(int n) { return static_cast<Slot>(static_cast<int>(Slot::quip_01) + n - 1); }
[[nodiscard]] constexpr Slot songSlot(int n) { return static_cast<Slot>(static_cast<int>(Slot::song_01) + n - 1); }

// Texts are code-page-437 bytes, printed exactly as stored.
struct Theme {
    std::array<std::string_view, kSlotCount> slots{};
    std::array<std::string_view, kLocations> locationNames{};  // locations 1..6 at 0..5
    std::array<std::string_view, kItems> itemNames{};          // items 1..12 at 0..11

    [[nodiscard]] constexpr std::string_view text(Slot slot) const { return slots[static_cast<std::size_t>(slot)]; }
    [[nodiscard]] constexpr std::string_view locationName(int location) const {  // 1..6
        return locationNames.at(static_cast<std::size_t>(location - 1));
    }
    [[nodiscard]] constexpr std::string_view itemName(int item) const {  // 1..12
        return itemNames.at(static_cast<std::size_t>(item - 1));
    }
};

// The two shipped themes, each in its own source; a program links one.
extern const Theme kGravoltaTheme;  // gravolta
extern const Theme kKavelmirTheme;  // kavelmir

}  // namespace kavelmir

#pragma once
// The one record of the running game and its item records. Item and location
// numbers count from 1 as the game talks about them; the tables are indexed
// with the helpers below so that nobody has to subtract 1 by hand.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "themes/catalogue.hpp"

namespace kavelmir {

struct Theme;

inline constexpr int kNameWidth = 9;  // item names are 9-character blank-padded fields

struct CatalogueItem {
    std::string name;  // exactly 9 characters
    std::int16_t basePrice = 0;
    std::int16_t spread = 0;
    std::int16_t surgeFlag = 0;
    std::int16_t floodFlag = 0;
};

struct MarketSlot {
    std::string name;        // 9 characters; read only while price is not 0
    std::int32_t price = 0;  // 0: not offered today
};

struct Holding {
    std::string name;  // 9 characters, set by whoever adds units
    std::int16_t count = 0;
};

template <typename T, std::size_t N>
struct NumberedTable {
    std::array<T, N> rows{};
    T& operator[](int number) { return rows.at(static_cast<std::size_t>(number - 1)); }
    const T& operator[](int number) const { return rows.at(static_cast<std::size_t>(number - 1)); }
};

// The four guns a player can be offered, one of each at most, each known by
// its letter: B, 3, R and S. What the screen calls them is the theme's
// (gun_name_b to gun_name_s).
enum class Gun : std::uint8_t { letterB, letter3, letterR, letterS };
inline constexpr std::size_t kGunKinds = 4;

// The guns owned: a set, since only which ones and how many count.
class GunSet {
public:
    GunSet() = default;
    GunSet(std::initializer_list<Gun> guns) {
        for (const Gun gun : guns) {
            add(gun);
        }
    }
    [[nodiscard]] bool has(Gun gun) const { return owned_.test(indexOf(gun)); }
    void add(Gun gun) { owned_.set(indexOf(gun)); }
    void clear() { owned_.reset(); }
    [[nodiscard]] int count() const { return static_cast<int>(owned_.count()); }
    [[nodiscard]] bool empty() const { return owned_.none(); }
    friend bool operator==(const GunSet&, const GunSet&) = default;

private:
    static std::size_t indexOf(Gun gun) { return static_cast<std::size_t>(gun); }
    std::bitset<kGunKinds> owned_;
};

// The game's month: December, days 1 to 31.
inline constexpr int kLastDay = 31;

struct GameState {
    // Money, in signed 32-bit whole dollars; sums that would leave that range
    // stop at its limits (money.hpp).
    std::int32_t cash = 0;
    std::int32_t bank = 0;
    std::int32_t debt = 0;
    // Health, space, goods carried and notoriety are signed 16-bit counts:
    // wounds, purchases of space and the heat of many deals stop at the
    // 16-bit limits rather than wrap round.
    std::int16_t health = 0;
    std::int16_t freeSpace = 0;
    std::int16_t carried = 0;
    std::int16_t heat = 0;
    std::int16_t location = 0;  // 1..6 once a game has started
    GunSet guns;
    // The date: the day of December (0 before the first game) and the year
    // drawn for the game; dateText() writes it for the screen.
    std::int16_t day = 0;
    std::int16_t year = 0;
    bool firstDay = false;
    std::string currentLocationName;
    std::vector<std::int16_t> todaySet;  // offered item numbers, ascending
    NumberedTable<CatalogueItem, kItems> catalogue;
    NumberedTable<MarketSlot, kItems> market;
    NumberedTable<Holding, kItems> holdings;
    NumberedTable<std::string, kLocations> locationNames;
};

// What a fresh game starts with, all but its year, which the main loop
// draws: the money, space, health and place of the first day, no guns, no
// goods, and the theme's places and goods read afresh. The fields a new
// game does not set (today's market, the holdings' names, the place's name)
// stay as the last game left them.
void startNewGame(GameState& game, const Theme& theme);

// The date as the panel shows it, "12-dd-yyyy"; empty before the first game.
[[nodiscard]] std::string dateText(const GameState& game);

}  // namespace kavelmir

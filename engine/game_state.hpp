#pragma once
// The one record of the running game and its item records. Item and location
// numbers count from 1 as the game talks about them; the tables are indexed
// with the helpers below so that nobody has to subtract 1 by hand.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kavelmir {

inline constexpr int kItems = 12;
inline constexpr int kLocations = 6;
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

struct GameState {
    std::int32_t cash = 0;
    std::int32_t bank = 0;
    std::int32_t debt = 0;
    std::int16_t health = 0;
    std::int16_t freeSpace = 0;
    std::int16_t carried = 0;
    std::int16_t heat = 0;
    std::int16_t location = 0;
    std::string guns;      // one letter of "B3RS" per weapon owned
    std::string dateText;  // "12-dd-yyyy"
    bool firstDay = false;
    bool gameOver = false;
    bool travelled = false;
    std::string currentLocationName;
    std::vector<std::int16_t> todaySet;  // offered item numbers, ascending
    NumberedTable<CatalogueItem, kItems> catalogue;
    NumberedTable<MarketSlot, kItems> market;
    NumberedTable<Holding, kItems> holdings;
    NumberedTable<std::string, kLocations> locationNames;
};

}  // namespace kavelmir

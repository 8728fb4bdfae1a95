#pragma once
// What both programs share of their goods and places: how many there are,
// and the numbers behind each item's daily price. A theme only names them.

#include <array>
#include <cstdint>

namespace kavelmir {

inline constexpr int kItems = 12;     // catalogue items, numbered 1..12
inline constexpr int kLocations = 6;  // places, numbered 1..6; 1 is home

// One item's numbers: basePrice and spread set the day's price range;
// surgeFlag marks the goods whose price can shoot up, floodFlag those whose
// market can be flooded (-1 set, 0 clear). Item n at index n - 1.
struct CatalogueNumbers {
    std::int16_t basePrice;
    std::int16_t spread;
    std::int16_t surgeFlag;
    std::int16_t floodFlag;
};
extern const std::array<CatalogueNumbers, kItems> kCatalogueNumbers;

}  // namespace kavelmir

// The catalogue's numbers, shared by both themes: the themes only name the
// goods.

#include "themes/catalogue.hpp"

namespace kavelmir {

constinit const std::array<CatalogueNumbers, kItems> kCatalogueNumbers{{
    // basePrice, spread, surgeFlag, floodFlag
    {1000, 3500, 0, -1},    // item 1
    {15000, 15000, -1, 0},  // item 2
    {450, 900, 0, -1},      // item 3
    {5000, 9000, -1, 0},    // item 4
    {10, 50, 0, -1},        // item 5
    {1500, 3000, 0, 0},     // item 6
    {500, 800, -1, 0},      // item 7
    {1000, 2500, 0, 0},     // item 8
    {200, 500, 0, 0},       // item 9
    {600, 750, 0, 0},       // item 10
    {70, 180, -1, 0},       // item 11
    {300, 600, 0, -1},      // item 12
}};

}  // namespace kavelmir

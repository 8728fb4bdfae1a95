/*
 * Holds one process-wide pointer to the current theme and forwards text and name lookups to it, so
 * callers need not pass a theme around. useTheme has to run first, because each lookup
 * dereferences the pointer without testing it.
 */
#include "themes/theme.hpp"

namespace kavelmir {

namespace {
// Not owned: the theme pointed to must outlive every lookup made through it.
const Theme* chosenTheme = nullptr;  // set by the program before anything is shown
}

// Keeps the address and copies nothing, so pass an object that lasts, such as the two constant
// themes, and not a temporary. A later call redirects all following lookups.
void useTheme(const Theme& theme) { chosenTheme = &theme; }
const Theme& activeTheme() { return *chosenTheme; }
// Indexes the slot array without a bounds check, so the slot must be below Slot::count; a value
// computed by quipSlot or songSlot must stay within its own run of slots.
std::string_view themeText(Slot slot) { return chosenTheme->text(slot); }
// Places count from 1 and the array from 0: place 6 reads index 5. Place 0 becomes -1, which wraps
// to a huge index, so at() throws std::out_of_range, as it does for place 7.
std::string_view locationName(int location) {
    return chosenTheme->locationNames.at(static_cast<std::size_t>(location - 1));
}
// The same shift for items: 12 reads index 11, and numbers outside 1..12 throw from at().
std::string_view itemName(int item) { return chosenTheme->itemNames.at(static_cast<std::size_t>(item - 1)); }

}  // namespace kavelmir

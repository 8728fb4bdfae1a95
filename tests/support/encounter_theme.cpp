/*
 * Copies the kavelmir theme and overwrites some of its text slots, leaving the others as they are.
 * The result is built once and shared by reference.
 */
#include "support/encounter_theme.hpp"

#include <string_view>

namespace kavelmir {

namespace {

Theme makeEncounterTheme() {
    Theme theme = kKavelmirTheme;
    auto set = [&theme](Slot slot, std::string_view text) { theme.slots[static_cast<std::size_t>(slot)] = text; };

    set(Slot::stop_smoke_lead, "puff on ");
    set(Slot::stop_item12, "bong.");
    set(Slot::stop_alt1, "pipe.");
    set(Slot::stop_alt2, "cheroot.");
    set(Slot::quip_28_lead, "Wasn't that actress great in ");
    set(Slot::quip_28_title, "Some Movie");
    set(songSlot(1), "`Song One` by The Firsts");
    set(songSlot(3), "`Song Three' by The Thirds");
    set(songSlot(16), "`Sixteen` by The Sixteens");
    set(songSlot(17), "Bare Seventeen!");
    set(Slot::song_other, "`Any Other Song` by Anybody At All");
    return theme;
}

}  // namespace

const Theme& encounterTheme() {
    // Built on the first call and kept until the program ends, so a run may go on referring to it
    // after the call.
    static const Theme theme = makeEncounterTheme();
    return theme;
}

}  // namespace kavelmir

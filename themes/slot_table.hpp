#pragma once
// A theme writes its texts as a list of {slot, text} pairs, in any order that
// reads well; makeSlotTable turns the list into the slot array while the
// program is being compiled. A slot left out or set twice, or a text that would
// not fit one screen line, stops the build instead of showing up as a blank or
// wrong line in the middle of a game.

#include <array>
#include <cstddef>
#include <string_view>

#include "console/frame.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

struct SlotText {
    Slot slot;
    std::string_view text;
};

namespace slot_table_fault {
// Never defined: they are only named in compile-time evaluation, where calling
// a function that is not constexpr fails the build with the function's name in
// the compiler's message.
void slotOutOfRange();
void slotSetTwice();
void textLongerThanOneLine();
void textHasControlCharacter();
}  // namespace slot_table_fault

template <std::size_t N>
consteval std::array<std::string_view, kSlotCount> makeSlotTable(const SlotText (&list)[N]) {
    // With exactly one pair per slot and no slot twice, every slot is set.
    static_assert(N == kSlotCount, "a theme gives exactly one text for each slot");
    std::array<bool, kSlotCount> seen{};
    std::array<std::string_view, kSlotCount> table{};
    for (const SlotText& entry : list) {
        const auto index = static_cast<std::size_t>(entry.slot);
        if (index >= kSlotCount) {
            slot_table_fault::slotOutOfRange();
        }
        if (seen[index]) {
            slot_table_fault::slotSetTwice();
        }
        if (entry.text.size() > static_cast<std::size_t>(kScreenColumns)) {
            slot_table_fault::textLongerThanOneLine();
        }
        for (const char c : entry.text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 32 || byte == 127) {
                slot_table_fault::textHasControlCharacter();
            }
        }
        seen[index] = true;
        table[index] = entry.text;
    }
    return table;
}

}  // namespace kavelmir

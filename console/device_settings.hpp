#pragma once
// What the program tells its device when it opens it. Every device takes the
// same settings and uses those that mean something to it; the program never
// needs to know which device it was linked with.

namespace kavelmir {

// Which colours the player sees: the display's own sixteen (the default, as
// the player's colour scheme has them), or the PC's text-mode palette as
// 24-bit values for displays that take direct colour.
enum class Palette { terminal, vga };

struct DeviceSettings {
    Palette palette = Palette::terminal;
    friend constexpr bool operator==(const DeviceSettings&, const DeviceSettings&) = default;
};

}  // namespace kavelmir

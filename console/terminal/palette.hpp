#pragma once
// Which colours the terminal is sent: its own sixteen (the default, as its
// theme has them), or the PC's text-mode palette as 24-bit values for
// terminals that take direct colour. Chosen by the program before the
// console opens.

namespace kavelmir {

enum class Palette { terminal, vga };

void terminalUsePalette(Palette palette);

}  // namespace kavelmir

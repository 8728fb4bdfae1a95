#!/usr/bin/env bash
# --palette vga in a real terminal: every colour goes out as the PC's own
# 24-bit value (light grey #AAAAAA, blue #0000AA, magenta #AA00AA, red
# #AA0000, white #FFFFFF), the blanks at the rows' ends included, and the
# game plays as with the terminal's own colours.
#
# Usage: palette_vga.sh PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
source "$here/theme_texts.sh"

program=$(realpath "$1")
e2e_setup palette-vga
e2e_theme "$program"

grey="48;2;170;170;170"
blue="48;2;0;0;170"

e2e_start game 80 25 "2026-12-05 00:00:30" "$E2E_WORK" "$program" --palette vga
e2e_wait_row 25 "Press SPACE to continue"
e2e_expect_row_colours 1 "$(e2e_blanks 30)$THEME_TITLE" "38;2;0;0;170 $grey" "the title in PC blue on PC light grey"
e2e_expect_row_colours 25 "$(e2e_blanks 28)Press SPACE to continue" "38;2;170;0;170 $grey" \
  "the prompt in PC magenta on PC light grey"

e2e_press Space
e2e_wait_row 25 "Will you B>uy, or J>et?"
e2e_expect_colours 2 2 "╔═════════════════════════════╦" "38;2;170;170;170 $blue" "the box in PC light grey on PC blue"
e2e_expect_colours 3 - " ${THEME_LOCATIONS[1]} " "38;2;255;255;255 $blue" "the location in white on PC blue"
e2e_expect_colours 14 - "Debt          \$5,500" "38;2;170;0;0 $grey" "the debt in PC red on PC light grey"
e2e_expect_row_colours 18 "" "* $grey" "the row below the box on PC light grey"

e2e_press C-c
e2e_wait_end
e2e_expect_status 130 "Ctrl+C: ended by SIGINT"
e2e_expect_terminal_given_back

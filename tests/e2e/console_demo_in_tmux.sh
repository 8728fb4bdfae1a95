#!/usr/bin/env bash
# Starts the console demo in an 80 x 25 tmux window, waits for its screen,
# checks text and colours, sends a few keys, quits with q and checks that the
# terminal was given back (normal mode, cursor visible, below the screen).
# Usage: console_demo_in_tmux.sh PATH_TO_CONSOLE_DEMO
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"

demo=$(realpath "$1")
e2e_setup console-demo
e2e_start demo 80 25 "2026-12-05 12:00:00" "$E2E_WORK" "$demo"

e2e_wait_row 18 "Press keys to see their codes; q quits."
e2e_expect_row 1 "Console demo: colours, lines and keys"
e2e_expect_row 6 "                    ╔══════════════════════════════════════╗"
e2e_expect_row 7 "                    ║   Box of double lines on blue        ║"
e2e_expect_row 10 "                    ╚══════════════════════════════════════╝"
e2e_expect_row 12 "Control bytes: ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂"
e2e_expect_row 15 "Blinking Red on light grey"

e2e_expect_colours 3 - "  back 1" "97 44" "blue (PC 1) background as ANSI 44"
e2e_expect_colours 3 - "  back 4" "97 41" "red (PC 4) background as ANSI 41"
e2e_expect_colours 4 - "fg12" "91 *" "light red (PC 12) foreground as ANSI 91"
e2e_expect_colours 4 - "fg14" "93 *" "yellow (PC 14) foreground as ANSI 93"
e2e_expect_colours 4 - "fg15" "97 *" "white (PC 15) foreground as ANSI 97"
e2e_expect_colours 15 1 "Blinking" "97 47 5" "blinking white on light grey"
e2e_expect_colours 15 10 "Red on light grey" "31 47" "red (PC 4) on light grey, not blinking"
e2e_expect_colours 6 - "╔═══" "* 44" "the box on blue"
e2e_expect_row_colours 1 "Console demo: colours, lines and keys" "35 47" "the title in magenta, the rest of its row light grey"
e2e_expect_row_colours 18 "Press keys to see their codes; q quits." "35 47" "the hint in magenta, the rest of its row light grey"

e2e_press Up
e2e_wait_row 20 "Key 1: 0 72"
e2e_press F1
e2e_wait_row 20 "Key 2: 0 59"
e2e_type "é"
e2e_wait_row 20 "Key 3: 0 255"
e2e_press BSpace
e2e_wait_row 20 "Key 4: 8"

last_screen=$(e2e_screen)
e2e_type q
e2e_wait_end
e2e_expect_status 0 "q"
e2e_expect_terminal_given_back
e2e_expect_cursor "0 24 1" "on the line below the screen"
# The last screen stays, moved up by the one line the cursor needed.
e2e_expect_rows_kept "$last_screen" 2 25 1
e2e_expect_typed_line 25
e2e_expect_quiet_stderr
echo "console demo in tmux: all checks passed"

#!/usr/bin/env bash
# A window too small for the game: the program asks for a larger one, and
# shows the game as soon as the window is 80 x 25 or more.
#   60 x 20 at the start: the message instead of the introduction; two
#     SPACEs typed at it are thrown away; enlarged to 80 x 25: the
#     introduction, whole, still waiting for its SPACE.
#   79 x 25 at the board: the message again; J, typed now, is thrown away too
#     (it would open the destinations unseen); back to 80 x 25: the board as
#     it was, and J typed now opens the destinations.
#   60 x 20 again, then 100 x 30: the game in the top left corner, a plain
#     margin around it.
#
# Usage: small_window.sh PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
source "$here/theme_texts.sh"

program=$(realpath "$1")
e2e_setup small-window
e2e_theme "$program"

# expect_size_message COLUMNS ROWS: the two lines centred in the window,
# around its middle, and nothing else.
expect_size_message() {
  local columns=$1 rows=$2
  local first="This game needs a window of at least 80 x 25."
  local second="This one is $columns x $rows: please make it larger."
  local top=$((rows / 2 - 1))
  e2e_wait_row "$((top + 1))" "$second"
  e2e_expect_row "$top" "$(e2e_blanks $(((columns - ${#first}) / 2)))$first"
  e2e_expect_row "$((top + 1))" "$(e2e_blanks $(((columns - ${#second}) / 2)))$second"
  [ "$(e2e_screen | grep -c .)" = 2 ] || e2e_fail "more than the message on the screen"
  e2e_expect_cursor "$(e2e_cursor | cut -d' ' -f1,2) 0" "hidden under the message"
}

e2e_start game 60 20 "2026-12-05 00:00:30" "$E2E_WORK" "$program"
expect_size_message 60 20
e2e_press Space Space
sleep 0.5                                   # time for the keys to be read (and thrown away)

tm resize-window -t game -x 80 -y 25
e2e_wait_row 25 "Press SPACE to continue"
e2e_expect_row 1 "$(e2e_blanks 30)$THEME_TITLE"
e2e_expect_row 10 " that, your goal is to make as much money as possible (and stay alive)!  You"
e2e_expect_row 11 " have one month of game time to make your fortune."
e2e_expect_row 25 "$(e2e_blanks 28)Press SPACE to continue"

e2e_press Space
e2e_wait_row 25 "Will you B>uy, or J>et?"
at_board=$(e2e_screen)
tm resize-window -t game -x 79 -y 25
expect_size_message 79 25
e2e_type J
sleep 0.5
tm resize-window -t game -x 80 -y 25
as_at_board() { [ "$(e2e_screen)" = "$at_board" ]; }
e2e_wait_until "$E2E_TIMEOUT" "the board as it was before the message" as_at_board
e2e_type J
e2e_wait_row 25 "$THEME_TRAVEL_PROMPT"
e2e_expect_row 1 "   12-01-1974$(e2e_blanks 52)Space    100"
e2e_expect_row 19 "$(theme_destinations_row 1)"
e2e_expect_cursor "$((31 + ${#THEME_TRAVEL_PROMPT})) 24 1" "after the travel prompt"
at_80x25=$(e2e_screen)

tm resize-window -t game -x 60 -y 20
expect_size_message 60 20
tm resize-window -t game -x 100 -y 30
# From the message to the larger window: the same 25 rows, nothing right of
# column 80 and nothing below row 25 (the comparison would see any of it).
as_at_80x25() { [ "$(e2e_screen)" = "$at_80x25" ]; }
e2e_wait_until "$E2E_TIMEOUT" "the game as it was, in the larger window" as_at_80x25
e2e_expect_cursor "$((31 + ${#THEME_TRAVEL_PROMPT})) 24 1" "after the travel prompt"

e2e_type 1                                  # the present location: back to the board
e2e_wait_row 25 "Will you B>uy, or J>et?"
echo "PASS: $(basename "$program") asks for a larger window and comes back whole"

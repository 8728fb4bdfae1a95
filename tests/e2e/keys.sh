#!/usr/bin/env bash
# Keys through a real terminal: what the terminal sends for cursor, function
# and editing keys must reach the game as keys it ignores, never as the
# letters and digits inside their escape sequences; a lone Esc must end an
# amount entry promptly, and Alt with a key (sent as Esc and the key) is the
# Esc key and then that key, which is not lost.
#   item choice    Up Down Right Left (ESC [ A..D: A to D are board letters)
#   amount entry   F5 F6 Insert Delete PageUp (ESC [ 1 5 ~ ...: digits)
#   Esc            ends the entry, nothing bought; the board within 500 ms
#   trade question F2 F4 (ESC O Q, ESC O S: S would sell), then Alt+J: Esc
#                  is ignored there, J asks for the destination
#   destinations   F9 F12 Insert Delete PageUp PageDown (ESC [ 2 0 ~ ...:
#                  2, 3, 5 and 6 would be journeys), Esc, 0, 7, 9, Enter
# After each group one ordinary key shows that nothing else was taken.
#
# Usage: keys.sh PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
source "$here/theme_texts.sh"

program=$(realpath "$1")
e2e_setup keys
e2e_theme "$program"

# At 00:00:30 the first board offers A> item 1 at $3,371 and D> item 5 at $34.
e2e_start game 80 25 "2026-12-05 00:00:30" "$E2E_WORK" "$program"
e2e_wait_row 25 "Press SPACE to continue"
e2e_press Space
e2e_wait_row 25 "Will you B>uy, or J>et?"

# --- the item choice ---------------------------------------------------------------------
e2e_type b
e2e_wait_row 24 "$THEME_BUY_PROMPT"
e2e_press Up Down Right Left Escape F1
e2e_type d
e2e_wait_row 25 "How many do you buy?"
e2e_expect_row 24 "$(printf '%-26s' "$THEME_BUY_PROMPT")${THEME_ITEMS[5]}"
e2e_expect_row 25 " You can afford 58.  How many do you buy?"

# --- the amount entry, and Esc ------------------------------------------------------------
e2e_press F5 F6 IC DC PPage Home End
e2e_type 3
e2e_wait_row 25 "buy? 3"
e2e_expect_row 25 " You can afford 58.  How many do you buy? 3"
e2e_expect_cursor "43 24 1" "after the typed digit"
started=$(e2e_now_ms)
e2e_press Escape
e2e_wait_row 25 "Will you B>uy, or J>et?" 2
took=$(($(e2e_now_ms) - started))
((took <= 500)) || e2e_fail "Esc took $took ms to end the entry"
e2e_row_has 1 "Space    100" || e2e_fail "Esc bought something"
echo "Esc ended the amount entry after $took ms"

# --- the trade question ------------------------------------------------------------------
e2e_type B
e2e_wait_row 24 "$THEME_BUY_PROMPT"
e2e_type D
e2e_wait_row 25 "How many do you buy?"
e2e_type 1
e2e_press Enter
e2e_wait_row 25 "Will you B>uy, S>ell, or J>et?"
e2e_row_has 1 "Space     99" || e2e_fail "the purchase of 1 did not take space"
e2e_press F2 F4 Up Home NPage Tab M-j
e2e_wait_row 25 "$THEME_TRAVEL_PROMPT"
e2e_screen_lacks "$THEME_SELL_PROMPT" && e2e_screen_lacks "$THEME_BUY_PROMPT" ||
  e2e_fail "a key at the trade question was taken as B or S"

# --- the destinations ----------------------------------------------------------------------
e2e_press F9 F12 IC DC PPage NPage Escape
e2e_type 079x
e2e_press Enter
e2e_type 1                                  # the present location: back to the board
e2e_wait_row 25 "Will you B>uy, S>ell, or J>et?"
e2e_row_has 1 "12-01-1974" || e2e_fail "a key at the destinations started a journey"
e2e_row_has 3 " ${THEME_LOCATIONS[1]} " || e2e_fail "the game is not at location 1 any more"

echo "PASS: $(basename "$program") ignores the keys it should and ends an entry at Esc"

#!/usr/bin/env bash
# An Esc and the key typed soon after it, in GNU screen: screen holds an Esc
# back until the next key comes (or 300 ms pass) and then sends both in one
# go. Both must reach the game, the Esc first:
#   the introduction   Esc, then SPACE 0.2 s later: the board comes
#   an amount entry    Esc (the amount is left at 0), then B 0.1 s later:
#                      nothing bought, and B starts the next purchase
#   the trade question Alt+J, which any terminal sends as Esc and J in one
#                      go: the Esc is ignored and J asks for the destination
#
# Usage: esc_in_screen.sh PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
source "$here/theme_texts.sh"

program=$(realpath "$1")
e2e_setup esc_in_screen
e2e_theme "$program"

# The same first board as in keys.sh: A> item 1, D> item 5 at $34.
e2e_start_in_screen game 80 25 "2026-12-05 00:00:30" "$E2E_WORK" "$program"
e2e_wait_row 25 "Press SPACE to continue"

# --- the introduction ----------------------------------------------------------------------
e2e_press Escape
sleep 0.2  # the player's pause between the keys, shorter than screen's hold
e2e_press Space
e2e_wait_row 25 "Will you B>uy, or J>et?" 2

# --- an amount entry -----------------------------------------------------------------------
e2e_type b
e2e_wait_row 24 "$THEME_BUY_PROMPT"
e2e_type d
e2e_wait_row 25 "How many do you buy?"
e2e_type 3
e2e_wait_row 25 "buy? 3"
e2e_press Escape
sleep 0.1
e2e_type B
entry_ended() { ! e2e_row_has 25 "How many do you buy?"; }
e2e_wait_until 2 "the amount entry to end" entry_ended
e2e_wait_row 24 "$THEME_BUY_PROMPT" 2
e2e_row_has 1 "Space    100" || e2e_fail "Esc bought something"
e2e_press Enter  # no item: back to the board
e2e_wait_row 25 "Will you B>uy, or J>et?"

# --- Alt with a key ------------------------------------------------------------------------
e2e_press M-j
e2e_wait_row 25 "$THEME_TRAVEL_PROMPT" 2

echo "PASS: $(basename "$program") in GNU screen takes an Esc and the key after it, both"

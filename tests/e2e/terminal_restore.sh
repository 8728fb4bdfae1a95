#!/usr/bin/env bash
# The terminal after the program is ended from outside, at three different
# waits of the game, and after it stops on an error of its own:
#   Ctrl+C   in the middle of typing an amount (cursor shown)   status 130
#   SIGTERM  while the travel banner blinks (a wait on the clock) status 143
#   SIGHUP   at the introduction's SPACE pause (cursor hidden)   status 129
#   a fatal stop, the high-score file unusable, after a key     status 1
#     (its reason is on stderr too, once the terminal is back)
# Each time the terminal must come back as it was before the program (stty -g),
# in canonical mode with echo, the cursor shown on the line below the game's
# screen, the colours reset, and the last screen still showing. The windows
# are 80 x 26, so that the line below the screen needs no scroll and all 25
# rows stay in place.
#
# Usage: terminal_restore.sh PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
source "$here/theme_texts.sh"

program=$(realpath "$1")
e2e_setup restore
e2e_theme "$program"
clock="2026-12-05 00:00:30"   # the first board offers item 5 at $34 as its letter D

# After the end: everything checked that does not depend on how it ended.
# $1 is the screen just before the ending, which must stay, but for row $2
# when given (a row that may have changed once more just before the end); $3
# is what stderr must hold (nothing when not given).
expect_given_back() {
  e2e_expect_terminal_given_back
  e2e_expect_cursor "0 25 1" "on the line below the game's screen"
  local skip=${2:-0}
  if ((skip > 0)); then
    e2e_expect_rows_kept "$1" 1 $((skip - 1)) 0
    e2e_expect_rows_kept "$1" $((skip + 1)) 25 0
  else
    e2e_expect_rows_kept "$1" 1 25 0
  fi
  e2e_expect_typed_line 26
  if [ -n "${3:-}" ]; then
    [ "$(cat "$(e2e_state stderr)")" = "$3" ] || e2e_fail "stderr holds
'$(cat "$(e2e_state stderr)")', not
'$3'"
  else
    e2e_expect_quiet_stderr
  fi
}

# --- Ctrl+C while an amount is being typed ----------------------------------------
e2e_start interrupt 80 26 "$clock" "$E2E_WORK" "$program"
e2e_wait_row 25 "Press SPACE to continue"
e2e_press Space
e2e_wait_row 25 "J>et?"
e2e_type B
e2e_wait_row 24 "$THEME_BUY_PROMPT"
e2e_type D
e2e_wait_row 25 "How many do you buy?"
e2e_type 12
e2e_wait_row 25 "How many do you buy? 12"
before=$(e2e_screen)
e2e_press C-c
e2e_wait_end
e2e_expect_status 130 "Ctrl+C: ended by SIGINT"
expect_given_back "$before"

# --- SIGTERM during the banner ---------------------------------------------------------
e2e_start terminate 80 26 "$clock" "$E2E_WORK" "$program"
e2e_wait_row 25 "Press SPACE to continue"
e2e_press Space
e2e_wait_row 25 "J>et?"
e2e_type J
e2e_wait_row 25 "$THEME_TRAVEL_PROMPT"
e2e_type 2
e2e_wait_row 3 "${THEME_BANNER# }"
before=$(e2e_screen)
kill -TERM "$(cat "$(e2e_state pid)")"
e2e_wait_end
e2e_expect_status 143 "SIGTERM"
# Row 3 holds the banner, which may have blinked once more.
expect_given_back "$before" 3

# --- SIGHUP at the introduction ------------------------------------------------------
e2e_start hangup 80 26 "$clock" "$E2E_WORK" "$program"
e2e_wait_row 25 "Press SPACE to continue"
before=$(e2e_screen)
kill -HUP "$(cat "$(e2e_state pid)")"
e2e_wait_end
e2e_expect_status 129 "SIGHUP"
expect_given_back "$before"

# --- the fatal stop: a high-score file that cannot be opened ----------------------
# A directory in its place fails to open even for root. The program says why,
# drops the keys typed during its half-second pause, ends at the next key
# with status 1 and gives the terminal back like any other end.
mkdir -p "$E2E_WORK/blocked/kavelmir.sco"
e2e_start fatal 80 26 "$clock" "$E2E_WORK/blocked" "$program"
e2e_wait_row 4 "Hit any key to return to system"
e2e_expect_row 2 "kavelmir.sco: Is a directory"
e2e_press x                                 # typed ahead: thrown away
sleep 1                                     # past the pause: the key must not have ended it
[ ! -e "$(e2e_state status)" ] || e2e_fail "a key typed during the pause ended the program"
before=$(e2e_screen)
e2e_press y
e2e_wait_end
e2e_expect_status 1 "the fatal stop"
expect_given_back "$before" 0 "$(basename "$program"): kavelmir.sco: Is a directory"

echo "PASS: $(basename "$program") gives the terminal back after Ctrl+C, SIGTERM, SIGHUP and a fatal stop"

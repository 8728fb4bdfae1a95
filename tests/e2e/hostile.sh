#!/usr/bin/env bash
# The program run the way a hostile or careless user would run it:
#   the fatal stop in a window too small to show it: keys at the size message
#     do nothing; enlarged, the message shows; after the key the reason is on
#     stderr too                                                   status 1
#   Ctrl+C at the fatal stop instead of a key: the reason on stderr  status 130
#   SIGALRM, SIGUSR1, SIGPIPE at the introduction: the terminal given back,
#     ended by the signal                                  status 142, 138, 141
#   kavelmir.sco a link to somebody's 6 kB of notes, mouse reports (X10) at
#     the introduction and in the name, and another program holding the file
#     when the game saves: after about a second the game says that it waits;
#     once let go, the table is written where the link points, the notes are
#     kept in kavelmir.sco.bad, and one line under the table says so
#   the file held at the start: the same notice; Ctrl+C ends the wait
#
# Usage: hostile.sh PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
source "$here/theme_texts.sh"
source "$here/game_bot.sh"

program=$(realpath "$1")
name=$(basename "$program")
e2e_setup hostile
e2e_theme "$program"
clock="2026-12-05 00:00:30"
notice=" Waiting for kavelmir.sco, which another program is using..."

# The terminal is back as it was, the cursor on the line below the screen of
# an 80 x 26 window.
expect_given_back() {
  e2e_expect_terminal_given_back
  e2e_expect_cursor "0 25 1" "on the line below the game's screen"
}

# The program has not ended (yet).
expect_running() { [ ! -e "$(e2e_state status)" ] || e2e_fail "$1"; }

# An X10 mouse report: a press of the left button at column 1, row 1.
send_mouse_report() { tm send-keys -t "$E2E_PANE" -H 1b 5b 4d 20 21 21; }

# hold_score_file DIRECTORY: another program locks DIRECTORY/kavelmir.sco (as
# flock(1) does, the way the game locks it) until release_score_file.
hold_score_file() {
  rm -f "$E2E_WORK/release"
  mkfifo "$E2E_WORK/release"
  flock "$1/kavelmir.sco" -c "cat '$E2E_WORK/release' >/dev/null" &
  E2E_HOLDER=$!
  held() { ! flock -n "$1/kavelmir.sco" true; }
  e2e_wait_until 5 "the other program to hold the file" held "$1"
}
release_score_file() {
  echo >"$E2E_WORK/release"
  wait "$E2E_HOLDER"
}

# --- the fatal stop in a window too small to show it ------------------------------
mkdir -p "$E2E_WORK/blocked/kavelmir.sco"
e2e_start small_fatal 60 20 "$clock" "$E2E_WORK/blocked" "$program"
e2e_wait_text "This one is 60 x 20: please make it larger."
e2e_type xyz
e2e_press Space Enter
sleep 1                                     # past the stop's pause: a key would have ended it
expect_running "a key typed at the size message ended the fatal stop unseen"
tm resize-window -t small_fatal -x 80 -y 26
e2e_wait_row 4 "Hit any key to return to system"
e2e_expect_row 2 "kavelmir.sco: Is a directory"
e2e_press y
e2e_wait_end
e2e_expect_status 1 "the fatal stop"
expect_given_back
e2e_expect_stderr "$name: kavelmir.sco: Is a directory"

# --- Ctrl+C at the fatal stop ---------------------------------------------------------
e2e_start interrupted_fatal 80 26 "$clock" "$E2E_WORK/blocked" "$program"
e2e_wait_row 4 "Hit any key to return to system"
e2e_press C-c
e2e_wait_end
e2e_expect_status 130 "Ctrl+C at the fatal stop"
expect_given_back
e2e_expect_stderr "$name: kavelmir.sco: Is a directory"

# --- signals that end the program, besides the usual ones -----------------------
for signal in ALRM USR1 PIPE; do
  e2e_start "signal_$signal" 80 26 "$clock" "$E2E_WORK" "$program"
  e2e_wait_row 25 "Press SPACE to continue"
  kill -"$signal" "$(cat "$(e2e_state pid)")"
  e2e_wait_end
  e2e_expect_status $((128 + $(kill -l "$signal"))) "SIG$signal"
  expect_given_back
  e2e_expect_quiet_stderr
done

# --- a link to somebody's notes, mouse reports, the file held at the save -------
scores="$E2E_WORK/scores"
mkdir "$scores"
for line in $(seq 100); do
  printf 'Line %d of notes that have nothing to do with the game.\n' "$line"
done >"$scores/notes.txt"
cp "$scores/notes.txt" "$E2E_WORK/notes.original"
ln -s notes.txt "$scores/kavelmir.sco"

# At 01:50:45 the player dies in the chase of day 3 with $13,313.
e2e_start game 80 25 "2026-12-05 01:50:45" "$scores" "$program"
e2e_wait_row 25 "Press SPACE to continue"
send_mouse_report                           # its button byte is a SPACE
sleep 0.5
e2e_row_has 25 "Press SPACE to continue" || e2e_fail "a mouse report answered the introduction"
BOT_NAME="Mouse Tester"
bot_play_until name
hold_score_file "$scores"
send_mouse_report
e2e_type "$BOT_NAME"
e2e_press Enter
started=$(e2e_now_ms)
e2e_wait_row 22 "$notice" 5
took=$(($(e2e_now_ms) - started))
((took >= 700)) || e2e_fail "the notice came after $took ms, before the game had waited a second"
e2e_expect_row 20 " Please enter your name: $BOT_NAME"
e2e_expect_row 22 "$notice"
release_score_file
bot_wait_state
[ "$BOT_STATE" = play_again ] || e2e_fail "no Play again? after the table"
e2e_expect_row 4 "$(e2e_blanks 12)\$13,313$(e2e_blanks 10)12-05-2026$(e2e_blanks 10)$(printf '%-20s' "$BOT_NAME")(R.I.P.)"
kept_line="The old kavelmir.sco was not a score table: kept as kavelmir.sco.bad"
e2e_expect_row 5 "    $kept_line"
e2e_expect_colours 5 5 "$kept_line" "93 44" "the note in yellow on blue"
[ -L "$scores/kavelmir.sco" ] || e2e_fail "kavelmir.sco is no longer a link"
[ "$(stat -c %s "$scores/notes.txt")" = 920 ] || e2e_fail "the link's target does not hold the 920-byte table"
cmp -s "$scores/kavelmir.sco.bad" "$E2E_WORK/notes.original" || e2e_fail "kavelmir.sco.bad does not hold the notes"
e2e_type N
e2e_wait_end
e2e_expect_status 0 "the answer N"
e2e_expect_quiet_stderr

# --- the file held at the start; Ctrl+C during the wait ------------------------------
hold_score_file "$scores"
e2e_start locked 80 26 "$clock" "$scores" "$program"
e2e_wait_row 22 "$notice"
e2e_press C-c
e2e_wait_end
release_score_file
e2e_expect_status 130 "Ctrl+C while waiting for the file"
expect_given_back
e2e_expect_quiet_stderr

echo "PASS: $name: fatal stop seen and on stderr, signals, mouse reports, a linked file kept, a held file explained"

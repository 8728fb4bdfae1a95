#!/usr/bin/env bash
# One game of a program played in five terminals at once, the same keys in
# each, under the same still clock, so that every one shows the same game:
#   reference   tmux itself (TERM=tmux-256color: no back-colour erase)
#   xterm       tmux, TERM=xterm-256color (erasing in colour, repeats)
#   linux       tmux, TERM=linux (8 colours: bright ones in bold)
#   unknown     tmux, a TERM the terminal database lacks
#   screen      GNU screen inside tmux (TERM=screen: 8 colours, and erased
#               cells take screen's own background, not the current one)
# The introduction, the first day's board, the chase of day 2 and the
# high-score table must look the same in all of them, cell by cell: every
# glyph, every background, and the foreground and blinking of every glyph
# that is not a blank, the blanks at the ends of rows included. TERM=linux
# must have had its bright colours as bold. Then N ends each game with
# status 0 and a terminal given back.
#
# Usage: terminal_types.sh PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
source "$here/theme_texts.sh"
source "$here/game_bot.sh"

program=$(realpath "$1")
clock="2026-12-05 00:00:30"
e2e_setup terminal-types
e2e_theme "$program"

others=(xterm linux unknown screen)
start() {
  local session=$1
  mkdir "$E2E_WORK/play-$session"
  if [ "$session" = screen ]; then
    e2e_start_in_screen "$session" 80 25 "$clock" "$E2E_WORK/play-$session" "$program"
  else
    e2e_start "$session" 80 25 "$clock" "$E2E_WORK/play-$session" "$program"
  fi
}
E2E_GAME_ENV="TERM=xterm-256color" start xterm
E2E_GAME_ENV="TERM=linux" start linux
E2E_GAME_ENV="TERM=kavelmir-e2e-no-such-terminal" start unknown
start screen
start reference
E2E_ALSO=()
for session in "${others[@]}"; do E2E_ALSO+=("$session:0.0"); done

# The same screen on SESSION as on the reference: the text and the cursor
# (where it is only while it shows) first, since the games need not be at the
# same key at the same moment, then the colours of every cell.
look() {
  local snapshot cursor
  snapshot=$(e2e_use "$1" && e2e_snapshot)
  cursor=${snapshot##*$'\n'}
  [ "${cursor##* }" = 1 ] || cursor="hidden"
  printf '%s\n%s\n' "${snapshot%$'\n'*}" "$cursor"
}
same_text() { [ "$(look "$1")" = "$reference_look" ]; }
expect_same_screens() {
  local what=$1 session reference_cells cells difference
  e2e_use reference
  reference_look=$(look reference)
  reference_cells=$(e2e_screen_cells --seen) || exit 1
  for session in "${others[@]}"; do
    e2e_wait_until "$E2E_TIMEOUT" "$session to show $what as the reference does" same_text "$session"
    e2e_use "$session"
    cells=$(e2e_screen_cells --seen) || exit 1
    difference=$(paste <(echo "$reference_cells") <(echo "$cells") |
      awk -F'\t' '$1 != $2 { printf "row %d, column %d: \"%s\" in the reference, \"%s\" here\n", int((NR - 1) / 80) + 1, (NR - 1) % 80 + 1, $1, $2; exit }')
    [ -z "$difference" ] || e2e_fail "$what on $session differs from the reference: $difference"
  done
  e2e_use reference
  echo "$what: the same in every terminal"
}

e2e_wait_row 25 "Press SPACE to continue"
expect_same_screens "the introduction"
e2e_press Space

bot_wait_state
[ "$BOT_STATE" = trade ] && [ "$BOT_DATE" = 12-01-1974 ] || e2e_fail "no first day's board but '$BOT_STATE'"
expect_same_screens "the first day's board"

bot_play_until chase
[ "$BOT_DATE" = 12-02-1974 ] || e2e_fail "the chase came on $BOT_DATE, not on day 2"
expect_same_screens "the chase"

bot_play_until play_again
e2e_row_has 1 "H I G H   S C O R E S" || e2e_fail "no high-score table before Play again?"
expect_same_screens "the high-score table"

# The Linux console knows eight foregrounds: the bright ones went as bold.
if grep -qaE $'\e\\[([0-9]+;)*9[0-7][;m]' "$E2E_WORK/linux/output"; then
  e2e_fail "TERM=linux was sent the bright colours 90-97"
fi
grep -qaE $'\e\\[([0-9]+;)*1[;m]' "$E2E_WORK/linux/output" || e2e_fail "TERM=linux got no bold for the bright colours"

e2e_type N
for session in reference "${others[@]}"; do
  e2e_use "$session"
  e2e_wait_end
  e2e_expect_status 0 "the answer N on $session"
  e2e_expect_terminal_given_back
  e2e_expect_quiet_stderr
done
echo "PASS: $(basename "$program") looks the same in tmux, as xterm-256color, linux and an unknown type, and in GNU screen"

#!/usr/bin/env bash
# Plays one of the real programs in tmux at 80 x 25: the introduction, the
# first day's board, a purchase and a sale, then journeys between two places
# (answering whatever the day brings) until "Play again?", and N to quit.
# The random seed comes from the clock, so every step reads the screen
# instead of expecting one particular day.
#
# Usage: game_play.sh PROGRAM TITLE
#   PROGRAM  path of gravolta or kavelmir
#   TITLE    a word of the program's title screen
set -euo pipefail

program=$(realpath "$1")
title=$2

if ! command -v tmux >/dev/null; then
  echo "tmux is not installed: end-to-end test skipped"
  exit 77
fi

export LC_ALL=C.UTF-8

work=$(mktemp -d)
socket="kavelmir-game-e2e-$$-$RANDOM"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen >&2 || true
  exit 1
}

# A private tmux server without a status line, so the pane is the whole 80 x 25.
printf 'set -g status off\n' >"$work/tmux.conf"
tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s game -x 80 -y 25 -c "$work" \
  "'$program'; echo \$? >'$work/status'; sleep 60"

screen() { tmux -L "$socket" capture-pane -p -t game; }
row() { screen | sed -n "${1}p"; }
press() { tmux -L "$socket" send-keys -t game "$@"; }
type_text() { tmux -L "$socket" send-keys -t game -l "$1"; }

# Polls the screen every 20 ms until TEXT shows (or is gone with -gone).
wait_for() {
  local gone=0
  if [ "$1" = -gone ]; then gone=1; shift; fi
  local text=$1 deadline=$((SECONDS + ${2:-10}))
  while [ $SECONDS -lt $deadline ]; do
    if screen | grep -qF -- "$text"; then
      [ $gone -eq 0 ] && return 0
    else
      [ $gone -eq 1 ] && return 0
    fi
    sleep 0.02
  done
  if [ $gone -eq 1 ]; then fail "still showing: $text"; else fail "never showed: $text"; fi
}

# Waits until the screen differs from SNAPSHOT.
wait_for_change() {
  local before=$1 deadline=$((SECONDS + 10))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(screen)" != "$before" ] && return 0
    sleep 0.02
  done
  fail "the screen did not change"
}

# Answers market messages until the trade question is on the bottom row.
to_the_board() {
  local deadline=$((SECONDS + 10))
  while [ $SECONDS -lt $deadline ]; do
    case "$(row 25)" in
      *"J>et?"*) return 0 ;;
      *"Press SPACE to continue"*) local before; before=$(screen); press Space; wait_for_change "$before" ;;
      *) sleep 0.02 ;;
    esac
  done
  fail "no board"
}

# --- the introduction, shown before the first game -----------------------------
wait_for "Press SPACE to continue"
screen | head -1 | grep -qF -- "$title" || fail "no title $title on row 1"
row 9 | grep -qF "The first thing you need to do is" || fail "introduction text"
press x Enter            # read and dropped by the pause
sleep 0.2
row 25 | grep -qF "Press SPACE to continue" || fail "a key other than SPACE ended the introduction"
press Space

# --- the first day: panel and board -------------------------------------------
to_the_board
row 1 | grep -qE '12-01-19[5-9][0-9]' || fail "first day's date"
row 1 | grep -qF "Space    100" || fail "free space on row 1"
screen | grep -qF 'Debt          $5,500' || fail "the first interest on the debt"
row 20 | grep -qF "A> " || fail "no offers on the board"
row 25 | grep -qF "Will you B>uy, or J>et?" || fail "first trade question"

# --- buy one unit of an offer the cash covers, then sell it again --------------------
letter=$(screen | sed -n '20,23p' | grep -oE '[A-K]> .{9} +\$[0-9,]+' | tr -d ',$' |
         awk '$NF <= 2000 { print substr($1, 1, 1); exit }')
[ -n "$letter" ] || fail "nothing on the board costs 2,000 or less"
press B
wait_for "What"
type_text "$letter"
wait_for "How many do you buy?"
type_text 1
press Enter
wait_for "S>ell"
row 1 | grep -qF "Space     99" || fail "the purchase did not take space"
press S
wait_for "What"
type_text "$letter"
wait_for "How many do you sell?"
type_text 1
press Enter
wait_for "Will you B>uy, or J>et?"
row 1 | grep -qF "Space    100" || fail "the sale did not free the space"

# --- journeys until the game is over ------------------------------------------
destination=2
days=1
deadline=$((SECONDS + 240))
while [ $SECONDS -lt $deadline ]; do
  current=$(screen)
  bottom=$(row 25)
  case "$bottom" in
    *"Play again?"*) break ;;
    *"Press SPACE to continue"*) press Space ;;
    *"J>et?"*) type_text J ;;
    *"Where to"*)
      type_text "$destination"
      destination=$((5 - destination))   # 2, 3, 2, ...
      days=$((days + 1))
      wait_for -gone "Where to"
      continue ;;
    *)
      if echo "$current" | grep -qF "Will you run?"; then type_text Y
      elif echo "$current" | grep -qF "R>un or F>ight?"; then type_text R
      elif echo "$current" | grep -qF "Please enter your name:"; then press Enter
      elif echo "$current" | grep -qF "D>eposit or W>ithdraw?"; then press Enter
      elif echo "$current" | grep -qF "How much money"; then press Enter
      else
        # An offer, the dare or a visit: no thanks. Nothing to answer yet
        # (a banner still blinking) leaves the screen as it was.
        sleep 0.05
        [ "$(screen)" = "$current" ] || continue
        type_text N
      fi ;;
  esac
  wait_for_change "$current"
done
row 25 | grep -qF "Play again?" || fail "the game did not end"
[ $days -ge 2 ] || fail "no journey made"

# --- N quits with status 0 -------------------------------------------------------
press n
deadline=$((SECONDS + 10))
while [ ! -s "$work/status" ] && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
[ -s "$work/status" ] || fail "the program did not end after N"
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
[ -f "$work/kavelmir.sco" ] || fail "no high-score file in the current directory"
echo "PASS: $(basename "$program") played $days days"

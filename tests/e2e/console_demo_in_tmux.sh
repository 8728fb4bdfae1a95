#!/usr/bin/env bash
# Starts the console demo in an 80 x 25 tmux window, waits for its screen,
# checks text and colours, sends a few keys, quits with q and checks that the
# terminal was given back (normal mode, cursor visible, below the screen).
# Usage: console_demo_in_tmux.sh PATH_TO_CONSOLE_DEMO
set -euo pipefail
demo=$1

if ! command -v tmux >/dev/null; then
  echo "tmux is not installed: end-to-end test skipped"
  exit 77
fi

export LC_ALL=C.UTF-8
socket="kavelmir-e2e-$$-$RANDOM"
work=$(mktemp -d)
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tm kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  tm capture-pane -p -t e2e 2>/dev/null || true
  exit 1
}

# Polls the screen every 50 ms until row $1 contains $2 (up to 5 s).
wait_for_row() {
  local row=$1 text=$2
  for _ in $(seq 100); do
    if tm capture-pane -p -t e2e | sed -n "${row}p" | grep -qF -- "$text"; then
      return 0
    fi
    sleep 0.05
  done
  fail "row $row never showed '$text'"
}

# After the demo ends the pane stays open, with its status and the terminal
# modes written to files, so that both can be checked.
tm new-session -d -s e2e -x 80 -y 25 \
  "TERM=xterm-256color '$demo'; echo \$? > '$work/status'; stty -a > '$work/modes'; sleep 60"
[ "$(tm display-message -p -t e2e '#{pane_width}x#{pane_height}')" = "80x25" ] || fail "window is not 80 x 25"

wait_for_row 18 "Press keys to see their codes; q quits."
screen=$(tm capture-pane -p -t e2e)
expect_row() {
  local row=$1 text=$2
  [ "$(sed -n "${row}p" <<<"$screen")" = "$text" ] || fail "row $row is '$(sed -n "${row}p" <<<"$screen")', not '$text'"
}
expect_row 1 "Console demo: colours, lines and keys"
expect_row 6 "                    ╔══════════════════════════════════════╗"
expect_row 7 "                    ║   Box of double lines on blue        ║"
expect_row 10 "                    ╚══════════════════════════════════════╝"
expect_row 12 "Control bytes: ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂"
expect_row 15 "Blinking Red on light grey"

colours=$(tm capture-pane -e -p -t e2e)
expect_colour() {
  local row=$1 sequence=$2 what=$3
  sed -n "${row}p" <<<"$colours" | grep -qF -- "$sequence" || fail "row $row lacks $what"
}
esc=$'\e'
expect_colour 3 "${esc}[44m  back 1" "blue (PC 1) background as ANSI 44"
expect_colour 3 "${esc}[41m  back 4" "red (PC 4) background as ANSI 41"
expect_colour 4 "${esc}[91mfg12" "light red (PC 12) foreground as ANSI 91"
expect_colour 4 "${esc}[93mfg14" "yellow (PC 14) foreground as ANSI 93"
expect_colour 15 "${esc}[5m" "blinking"
expect_colour 6 "${esc}[44m╔" "the box on blue"
expect_colour 4 "${esc}[97mfg15" "white (PC 15) foreground as ANSI 97"

tm send-keys -t e2e Up
wait_for_row 20 "Key 1: 0 72"
tm send-keys -t e2e F1
wait_for_row 20 "Key 2: 0 59"
tm send-keys -t e2e -l "é"
wait_for_row 20 "Key 3: 0 255"
tm send-keys -t e2e BSpace
wait_for_row 20 "Key 4: 8"

tm send-keys -t e2e q
for _ in $(seq 100); do
  [ -s "$work/modes" ] && break
  sleep 0.05
done
[ -s "$work/modes" ] || fail "the demo did not end after q"
[ "$(cat "$work/status")" = "0" ] || fail "exit status $(cat "$work/status")"
grep -qw -- "icanon" "$work/modes" && ! grep -qw -- "-icanon" "$work/modes" || fail "not back in canonical mode"
grep -qw -- "echo" "$work/modes" && ! grep -qw -- "-echo" "$work/modes" || fail "echo not back on"
[ "$(tm display-message -p -t e2e '#{cursor_flag}')" = "1" ] || fail "cursor left hidden"
[ "$(tm display-message -p -t e2e '#{cursor_y},#{cursor_x}')" = "24,0" ] || fail "cursor not on the line below the screen"
# The last screen stays, moved up by the one line the cursor needed.
wait_for_row 17 "Press keys to see their codes; q quits."
echo "console demo in tmux: all checks passed"

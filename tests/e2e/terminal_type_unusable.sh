#!/usr/bin/env bash
# A terminal type the game cannot play on: TERM not set, empty, or dumb.
# Each time the program writes one line to stderr that names the problem and
# says what to set, ends with status 1, and leaves the terminal as it was:
# not one byte written to it, its settings unchanged.
#
# Usage: terminal_type_unusable.sh PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"

program=$(realpath "$1")
e2e_setup unusable-term

check() {
  local session=$1 names=$2 stderr
  mkdir "$E2E_WORK/play-$session"
  e2e_start "$session" 80 25 "2026-12-05 00:00:30" "$E2E_WORK/play-$session" "$program"
  e2e_wait_end
  e2e_expect_status 1 "$session"
  stderr=$(cat "$(e2e_state stderr)")
  [ "$(wc -l <"$(e2e_state stderr)")" = 1 ] || e2e_fail "$session: not one line on stderr but: $stderr"
  [[ $stderr == *"$names"* && $stderr == *"set TERM to"* ]] || e2e_fail "$session: stderr says '$stderr'"
  [ ! -s "$(e2e_state output)" ] || e2e_fail "$session: the program wrote to the terminal: $(cat -v "$(e2e_state output)")"
  [ "$(cat "$(e2e_state stty_before)")" = "$(cat "$(e2e_state stty_after)")" ] ||
    e2e_fail "$session: the terminal's settings changed"
  echo "$session: $stderr"
}

E2E_GAME_ENV="-u TERM" check unset "TERM is not set"
E2E_GAME_ENV="TERM=" check empty "TERM is empty"
E2E_GAME_ENV="TERM=dumb" check dumb "TERM=dumb cannot place the cursor"
echo "PASS: $(basename "$program") stops with one line and status 1 where the terminal type is unusable"

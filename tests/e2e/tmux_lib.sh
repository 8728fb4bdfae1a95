# shellcheck shell=bash disable=SC2034  # E2E_BEFORE is read by the bot
# Plumbing shared by the end-to-end scripts: a private tmux server, a private
# working directory, the programs started under a fixed clock (straight in a
# pane or inside GNU screen in one), and reading the panes back (text,
# colours, cursor). Sourced, never run.
#
# A pane's capture leaves out the colours of the blanks at the end of a row,
# so everything a program writes is recorded too (tmux's pipe-pane, or GNU
# screen's log of its window), and the colours of every cell are read from
# that recording replayed through the tests' model terminal (vt_cells, whose
# path comes in E2E_VT_CELLS), after checking that the model shows what the
# capture shows wherever the capture holds a cell.
#
# Every wait polls the pane every 50 ms until what it waits for shows up, and
# fails with the screen after a time-out; nothing sleeps a fixed time to wait
# for output. The server and the directory go away when the script ends,
# whatever way it ends.

set -euo pipefail
export LC_ALL=C.UTF-8

E2E_POLL=0.05                          # seconds between two looks at a pane
E2E_TIMEOUT=${E2E_TIMEOUT:-15}         # seconds a wait may take by default
E2E_PANE=""                            # the pane the helpers look at unless told otherwise
E2E_BEFORE=""                          # the pane as it was when the last key was sent

e2e_fail() {
  echo "FAIL: $*" >&2
  if [ -n "$E2E_PANE" ]; then
    echo "--- pane $E2E_PANE (cursor x y visible: $(e2e_cursor 2>/dev/null || true)):" >&2
    e2e_screen >&2 2>/dev/null || true
    echo "---" >&2
  fi
  exit 1
}

# tmux is what CI installs for these tests: without it they are skipped.
# faketime is required: without a fixed clock the random seed is unknown.
e2e_require_tools() {
  if ! command -v tmux >/dev/null; then
    echo "tmux is not installed: end-to-end test skipped"
    exit 77
  fi
  if ! command -v faketime >/dev/null; then
    echo "FAIL: faketime is not installed (Debian package faketime); the end-to-end tests need it" >&2
    echo "to start the game at a fixed second, which fixes its random seed." >&2
    exit 1
  fi
  # The library faketime preloads, asked of faketime itself, so that a game
  # can be started with exec (its pid is then the one the script signals).
  # The wrapper gives up when a semaphore that a killed wrapper of the same
  # pid left behind is in its way, so it is asked again, by a new pid.
  E2E_FAKETIME_PRELOAD=""
  local attempt
  for attempt in 1 2 3 4 5; do
    E2E_FAKETIME_PRELOAD=$(faketime -f '@2000-01-01 00:00:00' printenv LD_PRELOAD 2>/dev/null) && break
  done
  [ -n "$E2E_FAKETIME_PRELOAD" ] || e2e_fail "faketime does not say which library it preloads"
}

# e2e_setup NAME: a private working directory for this run, which also holds
# the socket of its private tmux server, so that both go away together.
e2e_setup() {
  e2e_require_tools
  E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/kavelmir-e2e-$1.XXXXXX")
  E2E_SOCKET="$E2E_WORK/tmux.socket"
  trap e2e_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
  # No status line, so that a pane is the whole window; the panes' terminal
  # type fixed, whatever this tmux's default is.
  printf 'set -g status off\nset -g default-terminal tmux-256color\n' >"$E2E_WORK/tmux.conf"
  [ -x "${E2E_VT_CELLS:-}" ] || e2e_fail "E2E_VT_CELLS does not name the vt_cells program"
}

e2e_cleanup() {
  # GNU screen's own server outlives the pane it was started in (the wrapper
  # in its window waits for a line), so each one is told to quit first.
  local socket
  for socket in "$E2E_WORK"/screens/*; do
    [ -e "$socket" ] || continue
    SCREENDIR="$E2E_WORK/screens" screen -S "$(basename "$socket")" -X quit 2>/dev/null || true
  done
  tmux -S "$E2E_SOCKET" kill-server 2>/dev/null || true
  rm -rf "$E2E_WORK"
}

tm() { tmux -S "$E2E_SOCKET" -f "$E2E_WORK/tmux.conf" "$@"; }

# e2e_game_command CLOCK PROGRAM [ARGUMENTS...]: the command line that starts
# PROGRAM under the still clock (see e2e_start). ASan must be told that the
# preloaded clock library comes before it. E2E_GAME_ENV, when set, goes first
# to env: a terminal type for the program ("TERM=linux", "TERM=", "-u TERM").
E2E_GAME_ENV=""
e2e_game_command() {
  local asan="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0"
  local arguments=""
  (($# <= 2)) || arguments=$(printf ' %q' "${@:3}")
  echo "env $E2E_GAME_ENV TZ=UTC FAKETIME='$1' DONT_FAKE_MONOTONIC=1 LD_PRELOAD='$E2E_FAKETIME_PRELOAD' ASAN_OPTIONS='$asan' '$2'$arguments"
}

# e2e_start SESSION COLUMNS ROWS CLOCK DIRECTORY PROGRAM [ARGUMENTS...]
#   Starts PROGRAM with ARGUMENTS in a window of the given size, in
#   DIRECTORY, with the clock standing still at CLOCK ("2026-12-05 00:00:30",
#   UTC): the time of day that seeds the game is then exactly that second
#   however long the program takes to start, and the date a high score gets
#   is that day. Only the wall clock stands still; the monotonic clock that
#   paces the banner and the fight messages runs as usual. A wrapper around
#   it records, in $E2E_WORK/SESSION/: the program's pid, its stderr
#   (kept out of the pane), its exit status, the terminal's settings before
#   and after it (stty -g) and its modes afterwards (stty -a), and then reads
#   one line typed into the terminal, to show how the terminal behaves once
#   the program is gone. The wrapper lets Ctrl+C through to the program (which
#   gets the default action back when it is started) and lives on itself.
#   Everything the program writes is recorded in $E2E_WORK/SESSION/output
#   from its first byte on: the wrapper waits at a gate until the recording
#   runs.
e2e_start() {
  local session=$1 columns=$2 rows=$3 clock=$4 directory=$5 program=$6
  shift 6
  local state="$E2E_WORK/$session"
  e2e_write_wrapper "$session" "$clock" "$directory" "$program" "$@"
  mkfifo "$state/gate"
  tm new-session -d -s "$session" -x "$columns" -y "$rows" "read -r _ <'$state/gate'; exec bash '$state/run.sh'"
  E2E_PANE="$session:0.0"
  tm pipe-pane -o -t "$E2E_PANE" "cat >>'$state/output'"
  echo go >"$state/gate"
  echo "" >"$state/replay_options"
  e2e_expect_size "$columns" "$rows"
}

# e2e_start_in_screen SESSION COLUMNS ROWS CLOCK DIRECTORY PROGRAM
#   The same inside GNU screen, which runs in the pane and gives the program
#   a window of its own (TERM=screen): screen's log records what the program
#   writes, which is replayed on a model that, like screen, erases in the
#   terminal's own colours.
e2e_start_in_screen() {
  local session=$1 columns=$2 rows=$3 clock=$4 directory=$5 program=$6
  local state="$E2E_WORK/$session"
  command -v screen >/dev/null || e2e_fail "GNU screen is not installed (Debian package screen)"
  e2e_write_wrapper "$session" "$clock" "$directory" "$program"
  [ -d "$E2E_WORK/screens" ] || mkdir -m 700 "$E2E_WORK/screens"
  printf '%s\n' "startup_message off" "deflogin off" "hardstatus off" "logfile '$state/output'" \
    "logfile flush 0" "deflog on" >"$state/screenrc"
  tm new-session -d -s "$session" -x "$columns" -y "$rows" \
    "env SCREENDIR='$E2E_WORK/screens' screen -S '$session' -c '$state/screenrc' bash '$state/run.sh'"
  E2E_PANE="$session:0.0"
  echo "--no-bce" >"$state/replay_options"
  e2e_expect_size "$columns" "$rows"
}

e2e_expect_size() {
  [ "$(tm display-message -p -t "$E2E_PANE" '#{pane_width}x#{pane_height}')" = "${1}x${2}" ] ||
    e2e_fail "the window is not $1 x $2"
}

# e2e_write_wrapper SESSION CLOCK DIRECTORY PROGRAM [ARGUMENTS...]: the wrapper run.sh that
# e2e_start describes.
e2e_write_wrapper() {
  local session=$1 clock=$2 directory=$3 program=$4
  shift 4
  local state="$E2E_WORK/$session"
  mkdir -p "$state"
  : >"$state/output"
  cat >"$state/run.sh" <<EOF
# The shell's own words (such as "Terminated" for a killed program) stay out
# of the pane, which is to show only the game and the terminal's echo.
exec 2>'$state/wrapper_stderr'
trap : INT
cd '$directory'
stty -g >'$state/stty_before'
bash -c 'echo \$\$ >"\$0"; exec "\$@"' '$state/pid' $(e2e_game_command "$clock" "$program" "$@") 2>'$state/stderr'
echo \$? >'$state/status'
stty -g >'$state/stty_after'
stty -a >'$state/stty_modes'
IFS= read -r line
printf '%s\n' "\$line" >'$state/typed'
exec sleep 600
EOF
}

# e2e_use SESSION: look at another session's pane from now on.
e2e_use() { E2E_PANE="$1:0.0"; }

e2e_state() { echo "$E2E_WORK/${E2E_PANE%%:*}/$1"; }

# e2e_expect_stderr TEXT: what the program in the pane wrote to standard
# error is TEXT.
e2e_expect_stderr() {
  local actual
  actual=$(cat "$(e2e_state stderr)")
  [ "$actual" = "$1" ] || e2e_fail "stderr holds
'$actual', not
'$1'"
}

e2e_screen() { tm capture-pane -p -t "$E2E_PANE"; }
# One row (1..) with its colours. Captured alone, the row's escape sequences
# start from the default colours; in a capture of the whole screen each row
# would go on from the colours the row above ended with.
e2e_colour_row() { tm capture-pane -e -p -t "$E2E_PANE" -S $(($1 - 1)) -E $(($1 - 1)); }
e2e_row() { e2e_screen | sed -n "${1}p"; }
# "x y visible", counted from 0 as tmux counts: "0 24 1" is column 1 of row 25, shown.
e2e_cursor() { tm display-message -p -t "$E2E_PANE" '#{cursor_x} #{cursor_y} #{cursor_flag}'; }
# The screen and the cursor read in one go, the cursor on the last line.
e2e_snapshot() {
  tm capture-pane -p -t "$E2E_PANE" \; display-message -p -t "$E2E_PANE" '#{cursor_x} #{cursor_y} #{cursor_flag}'
}

# Keys: e2e_press takes tmux key names (Space, Enter, Escape, Up, F1 ...),
# e2e_type sends its text literally; e2e_send sends tmux's send-keys
# arguments and leaves E2E_BEFORE alone. Every pane in E2E_ALSO gets the same
# keys as E2E_PANE, so that games started alike stay alike.
E2E_ALSO=()
e2e_send() {
  local pane
  for pane in "$E2E_PANE" "${E2E_ALSO[@]}"; do
    tm send-keys -t "$pane" "$@"
  done
}
e2e_press() { E2E_BEFORE=$(e2e_snapshot); e2e_send "$@"; }
e2e_type() { E2E_BEFORE=$(e2e_snapshot); e2e_send -l -- "$1"; }

e2e_blanks() { printf '%*s' "$1" ''; }

e2e_now_ms() { local t=$EPOCHREALTIME; echo $((${t/./} / 1000)); }

# e2e_wait_until TIMEOUT WHAT COMMAND...: polls COMMAND until it succeeds.
e2e_wait_until() {
  local timeout=$1 what=$2
  shift 2
  local deadline=$(($(e2e_now_ms) + timeout * 1000))
  while ! "$@"; do
    [ "$(e2e_now_ms)" -lt "$deadline" ] || e2e_fail "waited ${timeout}s for $what"
    sleep "$E2E_POLL"
  done
}

e2e_row_has() { e2e_row "$1" | grep -qF -- "$2"; }
e2e_row_is() { [ "$(e2e_row "$1")" = "$2" ]; }
e2e_screen_has() { e2e_screen | grep -qF -- "$1"; }
e2e_screen_lacks() { ! e2e_screen | grep -qF -- "$1"; }
e2e_file_written() { [ -s "$1" ]; }

# e2e_wait_row ROW TEXT [TIMEOUT]: until row ROW (1..) contains TEXT.
e2e_wait_row() { e2e_wait_until "${3:-$E2E_TIMEOUT}" "row $1 to show '$2'" e2e_row_has "$1" "$2"; }
e2e_wait_row_is() { e2e_wait_until "${3:-$E2E_TIMEOUT}" "row $1 to be '$2'" e2e_row_is "$1" "$2"; }
e2e_wait_text() { e2e_wait_until "${2:-$E2E_TIMEOUT}" "'$1' on the screen" e2e_screen_has "$1"; }
e2e_wait_file() { e2e_wait_until "${2:-$E2E_TIMEOUT}" "$1 to be written" e2e_file_written "$1"; }
# Until the program has ended and its wrapper has recorded how.
e2e_wait_end() { e2e_wait_file "$(e2e_state stty_modes)"; }

# e2e_expect_row ROW TEXT: row ROW is exactly TEXT (trailing blanks aside).
e2e_expect_row() {
  local actual
  actual=$(e2e_row "$1")
  [ "$actual" = "$2" ] || e2e_fail "row $1 is
  '$actual', not
  '$2'"
}

# e2e_expect_cursor "X Y VISIBLE" WHAT
e2e_expect_cursor() {
  local actual
  actual=$(e2e_cursor)
  [ "$actual" = "$1" ] || e2e_fail "cursor (x y visible) is $actual, not $1: $2"
}

# e2e_screen_cells [--seen] [ROW | --looks ROW COLUMN FROM]: the cells of a
# row (of the whole screen without ROW, row after row) as the terminal shows
# them, one a line (with --looks, one cell's looks: e2e_cell_looks): "FOREGROUND
# BACKGROUND CHARACTER" with the SGR numbers of the colours (39 and 49 for the
# terminal's defaults; bold on the first eight foregrounds counts as their
# bright colours 90-97, as the Linux console shows it) and "5" after the
# background while blinking, every column of the row, blanks at its end too.
# With --seen, a blank's foreground and blinking, which nobody can see, are
# "-". They come from the recording; the capture must agree with it wherever
# it shows a cell, and a recording still behind the screen is waited for.
e2e_screen_cells() {
  local state size deadline status
  state=$(e2e_state "")
  size=$(tm display-message -p -t "$E2E_PANE" '#{pane_height} #{pane_width}')
  deadline=$(($(e2e_now_ms) + E2E_TIMEOUT * 1000))
  local -a options
  read -ra options <"${state}replay_options"
  if [ "${1:-}" = --seen ]; then
    options+=(--seen)
    shift
  fi
  if [ "${1:-}" = --looks ]; then
    options+=("$@")
  elif [ $# -gt 0 ]; then
    options+=(--row "$1")
  fi
  while :; do
    tm capture-pane -e -p -t "$E2E_PANE" >"${state}capture"
    # shellcheck disable=SC2086  # the size is two words
    "$E2E_VT_CELLS" "${options[@]}" --capture "${state}capture" $size "${state}output" 2>"${state}vt_cells_error" &&
      return 0
    status=$?
    [ "$status" = 3 ] || e2e_fail "the recorded output cannot be replayed: $(cat "${state}vt_cells_error")"
    [ "$(e2e_now_ms)" -lt "$deadline" ] ||
      e2e_fail "the terminal does not show what the program wrote: $(cat "${state}vt_cells_error")"
    sleep "$E2E_POLL"
  done
}

# e2e_cells ROW: the cells of one row, as e2e_screen_cells gives them.
e2e_cells() { e2e_screen_cells "$1"; }

# e2e_recorded: how many bytes of the program's output the recording holds.
e2e_recorded() { stat -c %s "$(e2e_state output)"; }

# e2e_cell_looks ROW COLUMN FROM: every look the cell at ROW, COLUMN had
# while the recording from byte FROM on was written, one a line as
# e2e_screen_cells gives a cell, a look that stayed given once; once the
# recording has caught up with the screen.
e2e_cell_looks() { e2e_screen_cells --looks "$1" "$2" "$3"; }

# e2e_expect_row_colours ROW TEXT COLOURS WHAT: the whole row is TEXT and
# the blanks that follow it, in COLOURS as e2e_expect_colours takes them, the
# blanks up to the last column included.
e2e_expect_row_colours() {
  e2e_expect_colours "$1" 1 "$(printf '%-*s' "$(tm display-message -p -t "$E2E_PANE" '#{pane_width}')" "$2")" "$3" "$4"
}

# e2e_expect_colours ROW COLUMN TEXT COLOURS WHAT: TEXT stands on ROW from
# COLUMN (1..; "-" for wherever it first stands) and its characters are shown
# in COLOURS, "FOREGROUND BACKGROUND" as SGR numbers ("35 47" is magenta on
# white, the PC's light grey), with " 5" added for blinking; "*" matches any
# colour. Of the blanks in TEXT only the background counts: nobody sees the
# foreground of a blank.
e2e_expect_colours() {
  local row=$1 column=$2 text=$3 colours=$4 what=$5
  if [ "$column" = - ]; then
    local plain
    plain=$(e2e_row "$row")
    [[ $plain == *"$text"* ]] || e2e_fail "row $row lacks '$text' ($what)"
    local before=${plain%%"$text"*}
    column=$((${#before} + 1))
  fi
  local -a cells
  local all
  all=$(e2e_cells "$row") || exit 1
  mapfile -t cells <<<"$all"
  local k cell want
  for ((k = 0; k < ${#text}; k++)); do
    cell=${cells[column - 1 + k]:-"39 49  "}
    if [ "${text:k:1}" = " " ]; then
      want="${colours#* }"
      [[ ${cell#* } == $want\ * ]] && [ "${cell: -1}" = " " ] && continue
    else
      want=$colours
      [[ $cell == $want\ * && "${cell: -1}" == "${text:k:1}" ]] && continue
    fi
    e2e_fail "row $row, column $((column + k)): '$cell' where '$want ${text:k:1}' was due ($what)"
  done
}

# The exit status the wrapper recorded.
e2e_expect_status() {
  local status
  status=$(cat "$(e2e_state status)")
  [ "$status" = "$1" ] || e2e_fail "exit status $status, not $1 ($2)"
}

# Nothing on stderr: a sanitizer report (a leak at exit, say) would land there.
e2e_expect_quiet_stderr() {
  local file
  file=$(e2e_state stderr)
  [ ! -s "$file" ] || e2e_fail "the program wrote to stderr:
$(head -40 "$file")"
}

# After the program: the terminal's settings are what they were before it,
# canonical input with echo, the cursor shown. The cursor's row is checked by
# the caller (it depends on the window's height).
e2e_expect_terminal_given_back() {
  local modes
  modes=$(cat "$(e2e_state stty_modes)")
  [ "$(cat "$(e2e_state stty_before)")" = "$(cat "$(e2e_state stty_after)")" ] ||
    e2e_fail "terminal settings differ after the program:
before $(cat "$(e2e_state stty_before)")
after  $(cat "$(e2e_state stty_after)")"
  grep -qw -- icanon <<<"$modes" && ! grep -qw -- -icanon <<<"$modes" || e2e_fail "not back in canonical mode"
  grep -qw -- echo <<<"$modes" && ! grep -qw -- -echo <<<"$modes" || e2e_fail "echo not back on"
  grep -qw -- isig <<<"$modes" && ! grep -qw -- -isig <<<"$modes" || e2e_fail "signal keys not back on"
  [ "$(e2e_cursor | cut -d' ' -f3)" = 1 ] || e2e_fail "the cursor was left hidden"
}

# e2e_expect_typed_line ROW: a line typed after the program is echoed on ROW
# in the terminal's default colours and edited by the terminal itself (the
# erase key takes back a character), as canonical input does; the reader gets
# it at Enter.
e2e_expect_typed_line() {
  local row=$1 text="typed after the game"
  e2e_type "${text%e}X"
  e2e_press BSpace
  e2e_type "e"
  e2e_wait_row "$row" "$text"
  e2e_expect_colours "$row" 1 "$text" "39 49" "typed text in the terminal's default colours"
  e2e_press Enter
  e2e_wait_file "$(e2e_state typed)"
  [ "$(cat "$(e2e_state typed)")" = "$text" ] ||
    e2e_fail "the reader got '$(cat -v "$(e2e_state typed)")', not '$text': the terminal did not edit the line"
}

# e2e_expect_rows_kept SNAPSHOT FIRST LAST SHIFT: rows FIRST..LAST of the
# screen SNAPSHOT (as e2e_screen gave it) now stand SHIFT rows higher.
e2e_expect_rows_kept() {
  local before=$1 first=$2 last=$3 shift=$4
  local now
  now=$(e2e_screen)
  local row
  for ((row = first; row <= last; row++)); do
    local was is
    was=$(sed -n "${row}p" <<<"$before")
    is=$(sed -n "$((row - shift))p" <<<"$now")
    [ "$was" = "$is" ] || e2e_fail "the last screen was not left showing: row $row was
  '$was', row $((row - shift)) is
  '$is'"
  done
}

#!/usr/bin/env bash
# Ctrl+Z and fg from an interactive shell with job control: while the game is
# stopped the terminal is the shell's again (canonical input with echo, the
# cursor shown, the colours reset); after fg the game paints its whole screen
# afresh and takes keys as before.
#
# Usage: suspend.sh PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
source "$here/theme_texts.sh"

program=$(realpath "$1")
e2e_setup suspend
e2e_theme "$program"
state="$E2E_WORK/shell"
mkdir -p "$state"

# A plain interactive shell; the game is started from its prompt.
at_prompt() { [ "$(e2e_screen | tail -1)" = '$' ]; }
tm new-session -d -s shell -x 80 -y 26 -c "$E2E_WORK" \
  "env -u PROMPT_COMMAND PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i"
e2e_use shell
e2e_wait_row 1 '$'
e2e_type "$(e2e_game_command "2026-12-05 00:00:30" "$program") 2>'$state/stderr'"
e2e_press Enter
e2e_wait_row 25 "Press SPACE to continue"
e2e_press Space
e2e_wait_row 25 "Will you B>uy, or J>et?"
board=$(e2e_screen)

e2e_press C-z
e2e_wait_text "Stopped"
e2e_wait_until "$E2E_TIMEOUT" "the shell's prompt" at_prompt
e2e_expect_cursor "$(e2e_cursor | cut -d' ' -f1,2) 1" "shown while the game is stopped"
e2e_type "stty -a >'$state/modes'; echo \"[\$?]\""
e2e_press Enter
e2e_wait_text "[0]"
modes=$(cat "$state/modes")
grep -qw -- icanon <<<"$modes" && ! grep -qw -- -icanon <<<"$modes" || e2e_fail "not in canonical mode while stopped"
grep -qw -- echo <<<"$modes" && ! grep -qw -- -echo <<<"$modes" || e2e_fail "echo not on while stopped"
# The shell's words since the stop are in the default colours, with no
# escape sequence in their rows.
stopped_row=$(e2e_screen | grep -n 'Stopped' | tail -1 | cut -d: -f1)
for row in $(seq "$stopped_row" "$(e2e_screen | wc -l)"); do
  [[ $(e2e_colour_row "$row") != *$'\e['* ]] || e2e_fail "row $row is not in the default colours: $(e2e_colour_row "$row" | cat -v)"
done

e2e_type fg
e2e_press Enter
# Back in the game: the whole board again, exactly as it was.
back() { [ "$(e2e_screen)" = "$board" ]; }
e2e_wait_until "$E2E_TIMEOUT" "the board painted afresh after fg" back
e2e_expect_cursor "51 24 1" "after the trade question"
e2e_type b
e2e_wait_row 24 "$THEME_BUY_PROMPT"

e2e_press C-c
e2e_wait_until "$E2E_TIMEOUT" "the shell's prompt after Ctrl+C" at_prompt
e2e_type 'echo "[status $?]"'
e2e_press Enter
e2e_wait_text "[status 130]"
[ ! -s "$state/stderr" ] || e2e_fail "the program wrote to stderr: $(head -20 "$state/stderr")"
echo "PASS: $(basename "$program") suspends with Ctrl+Z and comes back whole with fg"

#!/usr/bin/env bash
# A whole game played by the bot with --record, then replayed from its
# recording at full speed on another day at another time, in a directory's
# other score file: the replay must end on the same screen as the game, say
# nothing on stderr, and leave both score files as they were. Then the
# recording once more at the players' pace: SPACE holds it still until the
# next SPACE, and Q ends it with the screen it reached. Last, the recording
# with a check line changed stops there, the terminal given back first.
#
# Usage: record_replay.sh PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
source "$here/theme_texts.sh"
source "$here/game_bot.sh"

program=$(realpath "$1")
e2e_setup record-replay
e2e_theme "$program"

# --- the game, recorded --------------------------------------------------------------
e2e_start game 80 25 "2026-12-05 00:00:30" "$E2E_WORK" "$program" --record=game.rec
e2e_wait_row 25 "Press SPACE to continue"
e2e_press Space
bot_play_until name
bot_act
bot_wait_state
[ "$BOT_STATE" = play_again ] || e2e_fail "no Play again? after the table"
e2e_type n
e2e_wait_end
e2e_expect_status 0 "the answer N"
e2e_expect_quiet_stderr
recorded_screen=$(e2e_screen)
recorded_table=$(cat "$E2E_WORK/kavelmir.sco")
[ "$(head -6 "$E2E_WORK/game.rec")" = "recording format 2
program $(basename "$program") 1.0
rules 1
seed 30.00
date 12-05-2026
game 1" ] || e2e_fail "the recording's header is
$(head -6 "$E2E_WORK/game.rec")"
grep -qx '\[name\]' "$E2E_WORK/game.rec" || e2e_fail "the recording does not mark the name"
[ "$(grep -c '^check ' "$E2E_WORK/game.rec")" -ge 2 ] || e2e_fail "the recording has no check lines"
keys=$(grep -vc -e '^check ' -e '^game ' -e '^\[name\]$' <(tail -n +6 "$E2E_WORK/game.rec"))
# A recording as long as that is written at once: never a key behind.
[ "$(tail -1 "$E2E_WORK/game.rec")" = n ] || e2e_fail "the recording does not end with the last key"

# --- the replay at full speed ----------------------------------------------------------
started=$(e2e_now_ms)
e2e_start replay 80 25 "2031-07-09 17:45:12" "$E2E_WORK" "$program" --replay=game.rec --replay-speed=0 \
  --score-file=other.sco
e2e_wait_end
took=$(($(e2e_now_ms) - started))
e2e_expect_status 0 "the replay's last key, N"
e2e_expect_quiet_stderr
replayed_screen=$(e2e_screen)
[ "$replayed_screen" = "$recorded_screen" ] || e2e_fail "the replay ended on
$replayed_screen
and not on
$recorded_screen"
[ ! -e "$E2E_WORK/other.sco" ] || e2e_fail "the replay made a score file"
[ "$(cat "$E2E_WORK/kavelmir.sco")" = "$recorded_table" ] || e2e_fail "the replay changed kavelmir.sco"

# --- at the players' pace: SPACE pauses and goes on, Q ends ---------------------------
e2e_start paced 80 25 "2031-07-09 17:45:12" "$E2E_WORK" "$program" --replay=game.rec --replay-speed=2
e2e_wait_text "${THEME_TITLE}"
e2e_wait_until "$E2E_TIMEOUT" "the replay's first board" e2e_screen_has "Cash"
e2e_press Space
sleep 0.3
held=$(e2e_screen)
sleep 1.5
[ "$(e2e_screen)" = "$held" ] || e2e_fail "SPACE did not hold the replay still"
e2e_type x  # counts for nothing
sleep 0.5
[ "$(e2e_screen)" = "$held" ] || e2e_fail "another key went on with the paused replay"
e2e_press Space
e2e_wait_until "$E2E_TIMEOUT" "the replay to go on" bash -c '[ "$(tmux -S "$0" capture-pane -p -t paced:0.0)" != "$1" ]' \
  "$E2E_SOCKET" "$held"
e2e_type q
e2e_wait_end
e2e_expect_status 0 "Q ends the replay"
e2e_expect_quiet_stderr
e2e_expect_terminal_given_back
# --- a replay that takes another path stops at the check that differs ----------------
line=$(grep -n '^check ' "$E2E_WORK/game.rec" | sed -n 10p | cut -d: -f1)
sed "${line}s/.*/check 0123456789abcdef/" "$E2E_WORK/game.rec" >"$E2E_WORK/drifted.rec"
e2e_start drifted 80 25 "2031-07-09 17:45:12" "$E2E_WORK" "$program" --replay=drifted.rec --replay-speed=0
e2e_wait_end
e2e_expect_status 1 "a drift"
e2e_expect_stderr "$(basename "$program"): drifted.rec:$line: the game has drifted from its recording on day 10 of game 1"
e2e_expect_terminal_given_back
echo "PASS: $(basename "$program"): $keys keys recorded, replayed to the same screen in $took ms"

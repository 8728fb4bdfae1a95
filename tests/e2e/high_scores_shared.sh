#!/usr/bin/env bash
# The high-score file that both programs share: kavelmir, then gravolta, run
# from one directory, each for one short game ended early.
#   kavelmir at 01:50:45 (year 1988): the player dies in the chase of day 3
#     with a net worth of $13,313; the file, created empty at the start, then
#     holds that entry, marked dead, and 19 empty records: 920 bytes.
#   gravolta at 01:45:54 (year 1995): the daring player takes the dare of
#     day 3 with $8,952; its table shows kavelmir's entry first and its own
#     below it, and the file holds both.
#
# Usage: high_scores_shared.sh KAVELMIR GRAVOLTA
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
source "$here/theme_texts.sh"
source "$here/game_bot.sh"

kavelmir=$(realpath "$1")
gravolta=$(realpath "$2")
e2e_setup shared-scores
shared="$E2E_WORK/shared"
mkdir "$shared"
file="$shared/kavelmir.sco"

# The file as hex, one 46-byte record a line.
records() { od -An -v -tx1 -w46 "$file" | tr -d ' '; }

# The record a game writes: the name blank-padded to 30, the score as 32-bit
# little-endian, the date, and the dead flag (ffff for dead, 0000 for alive).
record() {
  local name=$1 score=$2 dead=$3
  printf '%-30s' "$name" | od -An -v -tx1 | tr -d ' \n'
  printf '%02x%02x%02x%02x' $((score & 255)) $((score >> 8 & 255)) $((score >> 16 & 255)) $((score >> 24 & 255))
  printf '12-05-2026' | od -An -v -tx1 | tr -d ' \n'
  echo "$dead"
}
empty_record=$(printf '%092d' 0)

expect_records() {
  local size
  size=$(stat -c %s "$file")
  [ "$size" = 920 ] || e2e_fail "kavelmir.sco is $size bytes, not 920"
  local expected
  expected=$(printf '%s\n' "$@")
  for _ in $(seq $((20 - $#))); do expected+=$'\n'$empty_record; done
  [ "$(records)" = "$expected" ] || e2e_fail "kavelmir.sco holds
$(records)
instead of
$expected"
}

# --- kavelmir: the file is created; the player dies and enters the table ------------
e2e_start kavelmir 80 25 "2026-12-05 01:50:45" "$shared" "$kavelmir"
e2e_theme "$kavelmir"
BOT_NAME="Kavelmir Player" BOT_DARING=0
e2e_wait_row 25 "Press SPACE to continue"
[ -f "$file" ] && [ ! -s "$file" ] || e2e_fail "no empty kavelmir.sco at the start"
bot_play_until name
[ "$BOT_DATE" = 12-03-1988 ] || e2e_fail "the game should end on 12-03-1988, not $BOT_DATE"
[ "$(bot_count chase 12-03-1988)" -ge 1 ] || e2e_fail "no chase on day 3"
bot_act
bot_wait_state
[ "$BOT_STATE" = play_again ] || e2e_fail "no Play again? after the table"
e2e_expect_row 4 "$(e2e_blanks 12)\$13,313$(e2e_blanks 10)12-05-2026$(e2e_blanks 10)$(printf '%-20s' "$BOT_NAME")(R.I.P.)"
e2e_expect_row_colours 4 "$(e2e_blanks 12)\$13,313          12-05-2026          Kavelmir Player     (R.I.P.)" "97 44" \
  "the new entry in white on blue"
e2e_type N
e2e_wait_end
e2e_expect_status 0 "the answer N"
e2e_expect_quiet_stderr
expect_records "$(record "Kavelmir Player" 13313 ffff)"

# --- gravolta in the same directory: kavelmir's entry, then its own ----------------
e2e_start gravolta 80 25 "2026-12-05 01:45:54" "$shared" "$gravolta"
e2e_theme "$gravolta"
bot_new_game
# shellcheck disable=SC2034  # the bot reads both
BOT_NAME="Gravolta Player" BOT_DARING=1
bot_play_until name
[ "$BOT_DATE" = 12-03-1995 ] || e2e_fail "the game should end on 12-03-1995, not $BOT_DATE"
[ "$(bot_count dare)" = 1 ] && [ "$(bot_count dare 12-03-1995)" = 1 ] || e2e_fail "the game did not end with the dare of day 3"
bot_act
bot_wait_state
[ "$BOT_STATE" = play_again ] || e2e_fail "no Play again? after the table"
e2e_expect_row 4 "$(e2e_blanks 12)\$13,313$(e2e_blanks 10)12-05-2026$(e2e_blanks 10)$(printf '%-20s' "Kavelmir Player")(R.I.P.)"
e2e_expect_row 5 "$(e2e_blanks 13)\$8,952$(e2e_blanks 10)12-05-2026$(e2e_blanks 10)Gravolta Player"
e2e_expect_colours 4 13 "\$13,313          12-05-2026          Kavelmir Player     (R.I.P.)" "37 44" \
  "the older entry in light grey on blue"
e2e_expect_row_colours 5 "$(e2e_blanks 13)\$8,952          12-05-2026          Gravolta Player" "97 44" \
  "the new entry in white on blue"
e2e_type n
e2e_wait_end
e2e_expect_status 0 "the answer N"
e2e_expect_quiet_stderr
expect_records "$(record "Kavelmir Player" 13313 ffff)" "$(record "Gravolta Player" 8952 0000)"

echo "PASS: kavelmir.sco shared: kavelmir's entry shown and kept by gravolta"

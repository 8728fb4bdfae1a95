#!/usr/bin/env bash
# The high-score file kept elsewhere with --score-file. kavelmir and then
# gravolta each run in a directory of their own and keep their scores in a
# third one: kavelmir told so with an absolute path, gravolta with a relative
# one ("--score-file=../kept/table.bin").
#   kavelmir at 00:00:30 plays the whole month the bot's way (the game of
#     whole_game.sh) and ends with $445,095;
#   gravolta at 01:45:54, a daring player, takes the dare of day 3 with
#     $8,952 (the game of high_scores_shared.sh).
# The file is made at the path given, at the start of the first game, and
# nothing appears in the directories the programs run in; gravolta's table
# shows kavelmir's entry above its own; and --scores, from yet another
# directory, prints those two rows exactly as the table screen showed them,
# the same from both programs, and creates nothing.
#
# Usage: score_file_option.sh KAVELMIR GRAVOLTA
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
source "$here/theme_texts.sh"
source "$here/game_bot.sh"

kavelmir=$(realpath "$1")
gravolta=$(realpath "$2")
e2e_setup score-file
mkdir "$E2E_WORK/kavelmir_here" "$E2E_WORK/gravolta_here" "$E2E_WORK/kept" "$E2E_WORK/elsewhere"
file="$E2E_WORK/kept/table.bin"

expect_empty_directory() {
  [ -z "$(ls -A "$1")" ] || e2e_fail "$1 holds $(ls -A "$1")"
}

# --- kavelmir, with the file's absolute path: a whole month --------------------------
e2e_start kavelmir 80 25 "2026-12-05 00:00:30" "$E2E_WORK/kavelmir_here" "$kavelmir" --score-file "$file"
e2e_theme "$kavelmir"
BOT_NAME="Kavelmir Player" BOT_DARING=0
e2e_wait_row 25 "Press SPACE to continue"
[ -f "$file" ] && [ ! -s "$file" ] || e2e_fail "no empty $file at the start"
expect_empty_directory "$E2E_WORK/kavelmir_here"
bot_play_until name
[ "$BOT_DATE" = 12-31-1974 ] || e2e_fail "the game should end on 12-31-1974, not $BOT_DATE"
[ "$(bot_count travel)" = 31 ] || e2e_fail "$(bot_count travel) journeys instead of 31"
bot_act
bot_wait_state
[ "$BOT_STATE" = play_again ] || e2e_fail "no Play again? after the table"
e2e_expect_row 4 "$(e2e_blanks 11)\$445,095$(e2e_blanks 10)12-05-2026$(e2e_blanks 10)$BOT_NAME"
e2e_type N
e2e_wait_end
e2e_expect_status 0 "the answer N"
e2e_expect_quiet_stderr
size=$(stat -c %s "$file")
[ "$size" = 920 ] || e2e_fail "$file is $size bytes, not 920"
expect_empty_directory "$E2E_WORK/kavelmir_here"

# --- gravolta, with a path relative to where it runs --------------------------------
e2e_start gravolta 80 25 "2026-12-05 01:45:54" "$E2E_WORK/gravolta_here" "$gravolta" --score-file=../kept/table.bin
e2e_theme "$gravolta"
bot_new_game
# shellcheck disable=SC2034  # the bot reads both
BOT_NAME="Gravolta Player" BOT_DARING=1
bot_play_until name
[ "$BOT_DATE" = 12-03-1995 ] || e2e_fail "the game should end on 12-03-1995, not $BOT_DATE"
bot_act
bot_wait_state
[ "$BOT_STATE" = play_again ] || e2e_fail "no Play again? after the table"
e2e_expect_row 4 "$(e2e_blanks 11)\$445,095$(e2e_blanks 10)12-05-2026$(e2e_blanks 10)Kavelmir Player"
e2e_expect_row 5 "$(e2e_blanks 13)\$8,952$(e2e_blanks 10)12-05-2026$(e2e_blanks 10)Gravolta Player"
table_rows=$(e2e_row 4; e2e_row 5)
e2e_type n
e2e_wait_end
e2e_expect_status 0 "the answer N"
e2e_expect_quiet_stderr
expect_empty_directory "$E2E_WORK/gravolta_here"
[ "$(ls -A "$E2E_WORK/kept")" = table.bin ] || e2e_fail "$E2E_WORK/kept holds $(ls -A "$E2E_WORK/kept")"

# --- --scores from another directory: the rows of the table screen -----------------------
for program in "$kavelmir" "$gravolta"; do
  name=$(basename "$program")
  (cd "$E2E_WORK/elsewhere" && "$program" --scores --score-file "$file") \
    >"$E2E_WORK/scores_out" 2>"$E2E_WORK/scores_err" || e2e_fail "$name --scores ended with status $?"
  [ ! -s "$E2E_WORK/scores_err" ] || e2e_fail "$name --scores wrote to stderr: $(cat "$E2E_WORK/scores_err")"
  [ "$(cat "$E2E_WORK/scores_out")" = "$table_rows" ] || e2e_fail "$name --scores printed
$(cat "$E2E_WORK/scores_out")
where the table screen showed
$table_rows"
  expect_empty_directory "$E2E_WORK/elsewhere"
done

echo "PASS: both programs kept their scores in $file, and --scores prints the table's rows"

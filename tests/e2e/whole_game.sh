#!/usr/bin/env bash
# One whole game of gravolta or kavelmir in an 80 x 25 tmux window, played by
# the bot from the introduction to the high-score table, with close looks at
# the first days: the introduction dropping other keys than SPACE, the first
# board, a purchase with an edited amount, the destinations, the blinking
# banner and its length in real time, the chase of day 2, a sale, every date
# of the month, the name entry and the table, and then the end:
#   N      the program ends with status 0, the table stays on the screen and
#          kavelmir.sco is 920 bytes;
#   Y      a new game starts at once, without the introduction; Ctrl+C then
#          ends the program as SIGINT would (status 130).
# Either way the terminal must be given back as it was.
#
# The clock stands at 00:00:30, which seeds the game with the year 1974;
# played the bot's way, both programs buy on day 1, meet a chase on day 2,
# sell on day 2 and end the month with $445,095.
#
# Usage: whole_game.sh PROGRAM N|Y
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
source "$here/theme_texts.sh"
source "$here/game_bot.sh"

program=$(realpath "$1")
answer=$2
e2e_setup whole-game
e2e_theme "$program"

e2e_start game 80 25 "2026-12-05 00:00:30" "$E2E_WORK" "$program"

# --- the introduction ----------------------------------------------------------
e2e_wait_row 25 "Press SPACE to continue"
e2e_expect_row 1 "$(e2e_blanks 30)$THEME_TITLE"
e2e_expect_row 10 " that, your goal is to make as much money as possible (and stay alive)!  You"
e2e_expect_row 25 "$(e2e_blanks 28)Press SPACE to continue"
# Whole rows: the blanks up to column 80 are light grey too.
e2e_expect_row_colours 1 "$(e2e_blanks 30)$THEME_TITLE" "34 47" "the title in blue on light grey"
e2e_expect_row_colours 10 " that, your goal is to make as much money as possible (and stay alive)!  You" "30 47" \
  "the text in black on light grey"
e2e_expect_row_colours 24 "" "* 47" "a blank row on light grey"
e2e_expect_row_colours 25 "$(e2e_blanks 28)Press SPACE to continue" "35 47" "the prompt in magenta on light grey"
e2e_expect_cursor "$(e2e_cursor | cut -d' ' -f1,2) 0" "hidden during the introduction"
# Keys other than SPACE are read and dropped by the pause: none of them may
# still be waiting when the board asks (b would start a purchase, j a journey).
e2e_press b j Enter Escape Up F1
e2e_press Space

# --- the first day's board -------------------------------------------------------
bot_wait_state
e2e_row_has 1 "12-01-1974" || e2e_fail "the clock at 00:00:30 did not seed the game with the year 1974"
[ "$BOT_STATE" = trade ] || e2e_fail "the first board should wait at the trade question, not '$BOT_STATE'"
e2e_expect_row 1 "   12-01-1974$(e2e_blanks 52)Space    100"
e2e_expect_row 6 " ║       Cash          \$2,000          ║$(e2e_blanks 38)║"
e2e_expect_row 14 " ║       Debt          \$5,500          ║$(e2e_blanks 38)║"
e2e_expect_row 19 "$THEME_BOARD_HEADING"
e2e_expect_row 20 "$(theme_board_row "A 1 \$3,371" "B 2 \$19,424" "C 4 \$8,330")"
e2e_expect_row 21 "$(theme_board_row "D 5 \$34" "E 6 \$4,460" "F 7 \$966")"
e2e_expect_row 22 "$(theme_board_row "G 8 \$1,270" "H 10 \$1,222" "I 11 \$114")"
e2e_expect_row 23 "$(theme_board_row "J 12 \$754")"
e2e_expect_row 25 "$(e2e_blanks 27)Will you B>uy, or J>et?"
e2e_expect_cursor "51 24 1" "after the trade question"
e2e_expect_row_colours 1 "   12-01-1974$(e2e_blanks 52)Space    100" "34 47" "the date and space in blue on light grey"
e2e_expect_colours 2 2 "╔═════════════════════════════╦" "37 44" "the status box in light grey on blue"
e2e_expect_colours 3 - " ${THEME_LOCATIONS[1]} " "97 44" "the location in white on blue"
e2e_expect_colours 6 - "Cash          \$2,000" "37 44" "the cash in light grey on blue"
e2e_expect_colours 14 - "Debt          \$5,500" "31 47" "the debt in red on light grey"
for row in $(seq 2 17); do
  e2e_expect_colours "$row" 1 " " "* 47" "the left margin of the status box on light grey"
  e2e_expect_colours "$row" 80 " " "* 47" "the right margin of the status box on light grey"
done
e2e_expect_row_colours 18 "" "* 47" "the row below the box on light grey"
e2e_expect_row_colours 20 "$(theme_board_row "A 1 \$3,371" "B 2 \$19,424" "C 4 \$8,330")" "30 47" \
  "the board in black on light grey"
e2e_expect_row_colours 23 "$(theme_board_row "J 12 \$754")" "30 47" "the board's last row in black on light grey"
e2e_expect_row_colours 24 "" "* 47" "the row above the question on light grey"
e2e_expect_row_colours 25 "$(e2e_blanks 27)Will you B>uy, or J>et?" "35 47" "the question in magenta on light grey"

# --- a purchase: the amount typed, taken back with Backspace, typed again -------------
bot_act                                     # B: the bot buys the cheapest for its kind
bot_wait_state
[ "$BOT_STATE" = buy_item ] || e2e_fail "B did not ask what to buy"
e2e_expect_cursor "26 23 1" "after the buy prompt (26 characters in both programs)"
bot_act
bot_wait_state
[ "$BOT_STATE" = buy_amount ] || e2e_fail "the item letter did not ask how many"
e2e_expect_row 24 "$(printf '%-26s' "$THEME_BUY_PROMPT")${THEME_ITEMS[8]}"
e2e_expect_row 25 " You can afford 1.  How many do you buy?"
e2e_type 7
e2e_wait_row 25 "How many do you buy? 7"
e2e_press BSpace
e2e_wait_row_is 25 " You can afford 1.  How many do you buy?"
e2e_expect_cursor "41 24 1" "back at the start of the amount"
bot_wait_state
bot_act                                     # the bot's amount: 1
bot_wait_state
e2e_expect_row 1 "   12-01-1974$(e2e_blanks 52)Space     99"
e2e_expect_row 5 " ║                                     ║       ${THEME_ITEMS[8]}$(e2e_blanks $((23 - ${#THEME_ITEMS[8]})))1       ║"
e2e_expect_row 6 " ║       Cash            \$730          ║$(e2e_blanks 38)║"
e2e_expect_row 25 "$(e2e_blanks 23)Will you B>uy, S>ell, or J>et?"

# --- the rest of the day, then the destinations and the banner ---------------------
bot_play_until travel
e2e_expect_row 19 "$(theme_destinations_row 1)"
e2e_expect_row 20 "$(theme_destinations_row 4)"
e2e_expect_row 25 "$(e2e_blanks 31)$THEME_TRAVEL_PROMPT"
e2e_expect_cursor "$((31 + ${#THEME_TRAVEL_PROMPT})) 24 1" "after the travel prompt"
started=$(e2e_now_ms)
from=$(e2e_recorded)
bot_act                                     # to location 2
banner=${THEME_BANNER# }
e2e_wait_row 3 "$banner"
while e2e_row_has 3 "$banner"; do
  (($(e2e_now_ms) - started < 5000)) || e2e_fail "the banner did not end"
  sleep "$E2E_POLL"
done
took=$(($(e2e_now_ms) - started))
# Both phases of its first letter, column 35 (white on blue when shown, blue
# on blue when not), from what the program wrote during the journey: looks at
# the pane on a busy machine may all fall into one phase.
looks=$(e2e_cell_looks 3 35 "$from")
grep -qxF "97 44 ${banner:0:1}" <<<"$looks" && grep -qxF "34 44 ${banner:0:1}" <<<"$looks" ||
  e2e_fail "the banner did not blink; column 35 of row 3 was, in turn:"$'\n'"$looks"
# 21 tick changes of the 18.2 Hz clock: 1.10 to 1.15 seconds.
((took >= 1000 && took <= 3000)) || e2e_fail "the journey's banner took $took ms"

# --- day 2: the chase, then a sale ----------------------------------------------------
bot_wait_state
[ "$BOT_STATE" = chase ] || e2e_fail "day 2 brought no chase but '$BOT_STATE'"
e2e_expect_row 1 "   12-02-1974$(e2e_blanks 52)Space     93"
e2e_row_has 3 " ${THEME_LOCATIONS[2]} " || e2e_fail "the panel does not name location 2"
e2e_expect_row 19 "$THEME_CHASE_LEAD 2 $THEME_CHASE_TAIL"
e2e_expect_row 20 " Will you run?"
e2e_expect_cursor "15 19 1" "after the run question"
bot_act                                     # Y: run
bot_wait_state
[ "$BOT_STATE" = space ] || e2e_fail "no pause after running"
e2e_expect_row 20 " Will you run? Run"
e2e_expect_row 21 "$THEME_ESCAPE_OK"
bot_play_until sell_amount
[ "$BOT_DATE" = 12-02-1974 ] || e2e_fail "the first sale came on $BOT_DATE, not on day 2"
e2e_expect_row 25 " You have 6.  How many do you sell?"
bot_act
bot_wait_state
e2e_expect_row 1 "   12-02-1974$(e2e_blanks 52)Space     99"

# --- the rest of the month ---------------------------------------------------------
bot_play_until name
for day in $(seq -w 1 31); do
  [[ " ${BOT_LOG[*]} " == *" 12-$day-1974 trade "* ]] || e2e_fail "no board on 12-$day-1974"
done
[ "$(bot_count travel)" = 31 ] || e2e_fail "$(bot_count travel) journeys instead of 31"
e2e_expect_row 19 " Congratulations!  You made the High Scores list!"
e2e_expect_row 20 " Please enter your name:"
e2e_expect_colours 20 1 " Please enter your name:" "35 47" "the name question in magenta on light grey"
e2e_expect_cursor "25 19 1" "at the name entry"
bot_act                                     # the bot's name and Enter
bot_wait_state
[ "$BOT_STATE" = play_again ] || e2e_fail "no Play again? after the table"
e2e_expect_row 1 "$(e2e_blanks 28)H I G H   S C O R E S"
e2e_expect_row_colours 1 "$(e2e_blanks 28)H I G H   S C O R E S" "93 44" "the table's title in yellow on blue"
e2e_expect_row 4 "$(e2e_blanks 11)\$445,095$(e2e_blanks 10)12-05-2026$(e2e_blanks 10)$BOT_NAME"
e2e_expect_row_colours 4 "$(e2e_blanks 11)\$445,095$(e2e_blanks 10)12-05-2026$(e2e_blanks 10)$BOT_NAME" "97 44" \
  "the new entry in white on blue"
e2e_expect_row 25 "$(e2e_blanks 33)Play again?"
e2e_expect_cursor "44 24 1" "after Play again?"
last_screen=$(e2e_screen)

case $answer in
  N)
    e2e_type n
    e2e_wait_end
    e2e_expect_status 0 "the answer N"
    size=$(stat -c %s "$E2E_WORK/kavelmir.sco")
    [ "$size" = 920 ] || e2e_fail "kavelmir.sco is $size bytes, not 920"
    ;;
  Y)
    e2e_type y
    bot_new_game
    bot_wait_state
    # No introduction: the new game's first day comes at once.
    [[ $BOT_DATE == 12-01-19[5-9][0-9] ]] || e2e_fail "a new game's first day should follow Y"
    e2e_screen_lacks "$THEME_TITLE" || e2e_fail "the introduction came again"
    e2e_expect_row 6 " ║       Cash          \$2,000          ║$(e2e_blanks 38)║"
    e2e_expect_row 14 " ║       Debt          \$5,500          ║$(e2e_blanks 38)║"
    last_screen=$(e2e_screen)
    e2e_press C-c
    e2e_wait_end
    e2e_expect_status 130 "Ctrl+C: ended by SIGINT"
    ;;
  *) e2e_fail "usage: whole_game.sh PROGRAM N|Y" ;;
esac

# The terminal given back: the last screen moved up by the one line that the
# cursor needed below it, the cursor visible on the bottom row, and a line
# typed now in the default colours.
e2e_expect_terminal_given_back
e2e_expect_cursor "0 24 1" "on the line below the game's screen"
e2e_expect_rows_kept "$last_screen" 2 25 1
e2e_expect_typed_line 25
e2e_expect_quiet_stderr
echo "PASS: $(basename "$program"): a whole game to \$445,095, then $answer"

#!/usr/bin/env bash
# Whole games of one program played with random keys that the game accepts at
# each question: random trades of random amounts, random journeys, random
# answers to the lenders, the bank, the offers, the dare, the chase and the
# doctor, and a random name. After every key, once the screen stands still,
# nothing may stand outside its place: on every screen with the status panel
# its frame is whole (no text on the box's lines, columns 1 and 80 blank) and
# row 18 is empty. The game ends at "Play again?", answered with N: the
# program must then end with status 0 and a terminal given back as it was.
#
# The keys come from bash's RANDOM with a fixed seed (E2E_RANDOM_SEED to try
# another), and the clock stands still, so a run can be repeated exactly; a
# failure prints the keys sent so far.
#
# Usage: random_play.sh PROGRAM [CLOCK]
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
source "$here/theme_texts.sh"
source "$here/game_bot.sh"

program=$(realpath "$1")
clock=${2:-"2026-12-05 13:37:00"}
seed=${E2E_RANDOM_SEED:-1977}
RANDOM=$seed
e2e_setup random-play
e2e_theme "$program"
e2e_start game 80 25 "$clock" "$E2E_WORK" "$program"

SENT=()
random_fail() { e2e_fail "$* (seed $seed; keys sent: ${SENT[*]})"; }
send_text() { SENT+=("$1"); e2e_type "$1"; }
send_key() { SENT+=("<$1>"); e2e_press "$1"; }
pick() { local -a choices=("$@"); echo "${choices[RANDOM % ${#choices[@]}]}"; }

# The fixed lines of the status box, as a pane shows them (UTF-8).
rule() { local out="" i; for ((i = 0; i < $2; i++)); do out+=$1; done; printf '%s' "$out"; }
BOX_TOP=" ╔$(rule ═ 29)╦$(rule ═ 15)╦$(rule ═ 30)╗"
BOX_DIVIDER=" ╠$(rule ═ 29)╩$(rule ═ 7)╦$(rule ═ 7)╩$(rule ═ 30)╣"
BOX_BOTTOM=" ╚$(rule ═ 37)╩$(rule ═ 38)╝"
HEADER_ROW='^ ║.{29}║.{15}║.{30}║ ?$'
BODY_ROW='^ ║.{37}║.{38}║ ?$'

# On a screen with the status panel, everything of the panel is in its place.
check_layout() {
  local -a r=("${BOT_ROWS[@]}")
  [[ ${r[2]} == " ╔"* ]] || return 0
  [ "${r[2]}" = "$BOX_TOP" ] || random_fail "the box's top line is broken: '${r[2]}'"
  [ "${r[4]}" = "$BOX_DIVIDER" ] || random_fail "the box's divider is broken: '${r[4]}'"
  [ "${r[17]}" = "$BOX_BOTTOM" ] || random_fail "the box's bottom line is broken: '${r[17]}'"
  [[ ${r[3]} =~ $HEADER_ROW ]] || random_fail "the box's header row is broken: '${r[3]}'"
  local row
  for row in {5..16}; do
    [[ ${r[$row]} =~ $BODY_ROW ]] || random_fail "row $row of the box is broken: '${r[$row]}'"
  done
  [ -z "${r[18]}" ] || random_fail "row 18 should stay empty: '${r[18]}'"
  [[ ${r[1]} =~ ^\ \ \ 12-[0-3][0-9]-19[5-9][0-9]\ +Space\ +-?[0-9,]+$ ]] ||
    random_fail "row 1 should hold only the date and the free space: '${r[1]}'"
}

# Board letters of the offers; with "held", only those of items carried.
offer_letters() {
  local held letter name _price
  held=$(bot_held_items)
  while read -r letter name _price; do
    [ -n "$letter" ] || continue
    if [ "${1:-}" != held ] || grep -qxF -- "$name" <<<"$held"; then echo "$letter"; fi
  done <<<"$(bot_offers)"
}

# An amount: mostly something near what the question allows, sometimes
# nothing (Enter) or Esc.
send_amount() {
  local most=$1
  case $((RANDOM % 6)) in
    0) send_key Enter ;;
    1) send_key Escape ;;
    *)
      send_text "$((RANDOM % (most + 2)))"
      send_key Enter ;;
  esac
}

play_random_key() {
  local -a letters
  case $BOT_STATE in
    space) send_key Space ;;
    trade)
      local keys="J"
      [[ ${BOT_ROWS[25]} == *"B>uy"* ]] && keys+="BB"
      [[ ${BOT_ROWS[25]} == *"S>ell"* ]] && keys+="SS"
      send_text "${keys:RANDOM % ${#keys}:1}" ;;
    buy_item | sell_item)
      if [ "$BOT_STATE" = sell_item ]; then
        mapfile -t letters < <(offer_letters held)
      else
        mapfile -t letters < <(offer_letters)
      fi
      if [ ${#letters[@]} -eq 0 ] || ((RANDOM % 8 == 0)); then send_key Enter; else send_text "$(pick "${letters[@]}")"; fi ;;
    buy_amount)
      [[ ${BOT_ROWS[25]} =~ afford\ ([0-9]+)\. ]] || random_fail "no affordable count"
      send_amount "${BASH_REMATCH[1]}" ;;
    sell_amount)
      [[ ${BOT_ROWS[25]} =~ have\ ([0-9]+)\. ]] || random_fail "no count held"
      send_amount "${BASH_REMATCH[1]}" ;;
    repay_amount) send_amount "$(bot_debt)" ;;
    bank_amount) send_amount "$(($(bot_cash) + $(bot_bank)))" ;;
    bank_choice) send_text "$(pick D W d w)" ;;
    travel) send_text "$((RANDOM % 6 + 1))" ;;
    loan | bank | weapon | capacity | doctor) send_text "$(pick Y N y n)" ;;
    dare) send_text "$(pick N N N Y)" ;;
    chase)
      if [[ ${BOT_ROWS[20]} == *"run?" ]]; then send_text "$(pick Y N)"; else send_text "$(pick R F)"; fi ;;
    name)
      send_text "$(pick Ann Bo "Cy Dee" "  Ed  " "")"
      send_key Enter ;;
    *) random_fail "no random answer for '$BOT_STATE'" ;;
  esac
}

e2e_wait_row 25 "Press SPACE to continue"
steps=0
while :; do
  bot_wait_state
  check_layout
  [ "$BOT_STATE" = play_again ] && break
  play_random_key
  steps=$((steps + 1))
  ((steps < 3000)) || random_fail "the game did not end within 3000 keys"
done

e2e_expect_colours 25 34 "Play again?" "35 47" "the question in magenta on light grey"
send_text N
e2e_wait_end
e2e_expect_status 0 "N to Play again?"
e2e_expect_terminal_given_back
e2e_expect_quiet_stderr
echo "random play of $(basename "$program"): ${#SENT[@]} keys, ${steps} answers, seed $seed"

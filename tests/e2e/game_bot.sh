# shellcheck shell=bash
# A player for the end-to-end scripts: it reads the pane the way a person
# reads the screen, recognises what the game is waiting for and answers it.
# It trades by a simple rule (buy what is cheap for its kind, sell what is
# dear), travels round the six locations, repays the loan shark when it can,
# runs from every chase and declines every offer; a daring player takes the
# dare once its net worth is above 0. Sourced after tmux_lib.sh and
# theme_texts.sh.
#
# The bot acts only on a screen that has stood still for one poll, so that it
# never answers a frame that the terminal has only half drawn.

BOT_DARING=0
BOT_NAME="E2E Tester"
BOT_LOCATION=1
BOT_LETTER=""
BOT_CHOICE=""
BOT_STATE=""
BOT_DATE=""
BOT_ROWS=()        # rows 1..25 of the screen the state was read from
BOT_CURSOR=""      # "x y visible"
BOT_LOG=()         # "date state" of every state answered, for the scripts' checks

# A new game, at home, with nothing seen yet.
bot_new_game() {
  BOT_LOCATION=1 BOT_DATE="" BOT_LOG=()
}

bot_digits() { echo "${1//[^0-9]/}"; }

# What the screen in BOT_ROWS waits for, or "" when it waits for nothing the
# bot knows (a banner still blinking, a fight message still showing).
bot_classify() {
  local -a r=("${BOT_ROWS[@]}")
  local visible=${BOT_CURSOR##* }
  BOT_STATE=""
  if [[ ${r[25]} == *"Press SPACE to continue"* ]]; then BOT_STATE=space; return; fi
  [ "$visible" = 1 ] || return 0
  if [[ ${r[25]} == *"Play again?" ]]; then BOT_STATE=play_again
  elif [[ ${r[20]} == *"Please enter your name:" ]]; then BOT_STATE=name
  elif [[ ${r[25]} == *"How many do you buy?" ]]; then BOT_STATE=buy_amount
  elif [[ ${r[25]} == *"How many do you sell?" ]]; then BOT_STATE=sell_amount
  elif [[ ${r[24]} == "$THEME_BUY_PROMPT" ]]; then BOT_STATE=buy_item
  elif [[ ${r[24]} == "$THEME_SELL_PROMPT" ]]; then BOT_STATE=sell_item
  elif [[ ${r[25]} == *"J>et?" ]]; then BOT_STATE=trade
  elif [[ ${r[25]} == *"$THEME_TRAVEL_PROMPT" ]]; then BOT_STATE=travel
  elif [[ ${r[21]} == *"How much money do you give him?" ]]; then BOT_STATE=repay_amount
  elif [[ ${r[21]} == " How much money?"* ]]; then BOT_STATE=bank_amount
  elif [[ ${r[20]} == *"D>eposit or W>ithdraw?" ]]; then BOT_STATE=bank_choice
  elif [[ ${r[19]} == "$THEME_LOAN_OFFER" ]]; then BOT_STATE=loan
  elif [[ ${r[19]} == "$THEME_BANK_OFFER" ]]; then BOT_STATE=bank
  elif [[ ${r[19]} == " Would you like to buy a "* ]]; then BOT_STATE=weapon
  elif [[ ${r[19]} == "$THEME_CAPACITY_OFFER"* ]]; then BOT_STATE=capacity
  elif [[ ${r[20]} == "$THEME_DARE_PROMPT" ]]; then BOT_STATE=dare
  elif [[ ${r[20]} == " Will you run?" || ${r[20]} == " Will you R>un or F>ight?" ]]; then BOT_STATE=chase
  elif [[ "${r[*]:19:6}" == *"to have a doctor sew you up?"* ]]; then BOT_STATE=doctor
  fi
}

# Waits for a new screen that stands still and waits for something, and reads
# it into BOT_ROWS, BOT_CURSOR, BOT_STATE and BOT_DATE. A chase round with its
# two timed messages is the longest the game goes without waiting.
bot_wait_state() {
  local timeout=30 previous="" snapshot
  local deadline=$(($(e2e_now_ms) + timeout * 1000))
  while :; do
    snapshot=$(e2e_snapshot)
    if [ "$snapshot" = "$previous" ] && [ "$snapshot" != "$E2E_BEFORE" ]; then
      mapfile -t BOT_ROWS <<<"$snapshot"
      BOT_CURSOR=${BOT_ROWS[-1]}
      BOT_ROWS=("" "${BOT_ROWS[@]:0:25}")
      bot_classify
      if [ -n "$BOT_STATE" ]; then
        if [[ ${BOT_ROWS[1]} =~ (12-[0-9][0-9]-[0-9]{4}) ]]; then BOT_DATE=${BASH_REMATCH[1]}; fi
        return 0
      fi
    fi
    [ "$(e2e_now_ms)" -lt "$deadline" ] || e2e_fail "waited ${timeout}s for the game to wait for a key"
    previous=$snapshot
    sleep "$E2E_POLL"
  done
}

# Figures of the status panel in BOT_ROWS.
bot_cash() { [[ ${BOT_ROWS[6]} =~ Cash\ +\$([0-9,]+) ]] && bot_digits "${BASH_REMATCH[1]}"; }
bot_bank() { [[ ${BOT_ROWS[12]} =~ Bank\ +\$([0-9,]+) ]] && bot_digits "${BASH_REMATCH[1]}"; }
bot_debt() { [[ ${BOT_ROWS[14]} =~ Debt\ +\$([0-9,]+) ]] && bot_digits "${BASH_REMATCH[1]}"; }
bot_space() { [[ ${BOT_ROWS[1]} =~ Space\ +(-?[0-9]+) ]] && echo "${BASH_REMATCH[1]}"; }

# The item names carried, from the right half of the status box.
bot_held_items() {
  local row part
  for row in {5..16}; do
    part=${BOT_ROWS[$row]#*║*║}
    [[ $part =~ ([A-Za-z]+)\ +[0-9]+ ]] && echo "${BASH_REMATCH[1]}"
  done
  return 0
}

# The board's offers, one "letter name price" a line.
bot_offers() {
  local row rest
  for row in {20..23}; do
    rest=${BOT_ROWS[$row]}
    while [[ $rest =~ ([A-K])\>\ ([^ ]+)\ +\$([0-9,]+)(.*) ]]; do
      echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} $(bot_digits "${BASH_REMATCH[3]}")"
      rest=${BASH_REMATCH[4]}
    done
  done
}

# The trade question: sell the first held item that is dear today (in the top
# quarter of its range or surged), else buy the cheapest for its kind of the
# items in the bottom quarter that the cash covers, else leave. The key goes
# to BOT_CHOICE, the item's letter to BOT_LETTER.
bot_trade_choice() {
  local question=${BOT_ROWS[25]} held offers letter name price item base spread
  held=$(bot_held_items)
  offers=$(bot_offers)
  if [[ $question == *"S>ell"* ]]; then
    while read -r letter name price; do
      item=$(theme_item_number "$name")
      base=${CATALOGUE_BASE[$item]} spread=${CATALOGUE_SPREAD[$item]}
      if grep -qxF -- "$name" <<<"$held" && ((4 * (price - base) >= 3 * spread)); then
        BOT_LETTER=$letter BOT_CHOICE=S
        return
      fi
    done <<<"$offers"
  fi
  if [[ $question == *"B>uy"* ]]; then
    local cash best="" best_num=0 best_den=1
    cash=$(bot_cash)
    while read -r letter name price; do
      item=$(theme_item_number "$name")
      base=${CATALOGUE_BASE[$item]} spread=${CATALOGUE_SPREAD[$item]}
      # Lowest (price - base) / spread first, the earliest letter on a tie.
      if ((4 * (price - base) <= spread && price <= cash)) &&
        { [ -z "$best" ] || (((price - base) * best_den < best_num * spread)); }; then
        best=$letter best_num=$((price - base)) best_den=$spread
      fi
    done <<<"$offers"
    if [ -n "$best" ]; then
      BOT_LETTER=$best BOT_CHOICE=B
      return
    fi
  fi
  BOT_CHOICE=J
}

# Answers the state in BOT_STATE the bot's way.
bot_act() {
  BOT_LOG+=("$BOT_DATE $BOT_STATE")
  case $BOT_STATE in
    space) e2e_press Space ;;
    name) e2e_type "$BOT_NAME"; e2e_send Enter ;;
    buy_amount)
      [[ ${BOT_ROWS[25]} =~ You\ can\ afford\ ([0-9]+)\. ]] || e2e_fail "no affordable count"
      local afford=${BASH_REMATCH[1]} space
      space=$(bot_space)
      e2e_type "$((afford < space ? afford : space))"
      e2e_send Enter ;;
    sell_amount)
      [[ ${BOT_ROWS[25]} =~ You\ have\ ([0-9]+)\. ]] || e2e_fail "no count held"
      e2e_type "${BASH_REMATCH[1]}"
      e2e_send Enter ;;
    buy_item | sell_item) e2e_type "$BOT_LETTER" ;;
    trade) bot_trade_choice; e2e_type "$BOT_CHOICE" ;;
    travel)
      BOT_LOCATION=$((BOT_LOCATION % 6 + 1))
      e2e_type "$BOT_LOCATION" ;;
    repay_amount) e2e_type "$(bot_debt)"; e2e_send Enter ;;
    loan) if (($(bot_cash) >= $(bot_debt))); then e2e_type Y; else e2e_type N; fi ;;
    bank | weapon | capacity | doctor) e2e_type N ;;
    dare)
      if [ "$BOT_DARING" = 1 ] && (($(bot_cash) + $(bot_bank) - $(bot_debt) > 0)); then e2e_type Y; else e2e_type N; fi ;;
    chase) if [[ ${BOT_ROWS[20]} == *"run?" ]]; then e2e_type Y; else e2e_type R; fi ;;
    *) e2e_fail "the bot has no answer for '$BOT_STATE'" ;;
  esac
}

# bot_play_until STATE...: plays until the game waits in one of the states.
bot_play_until() {
  while :; do
    bot_wait_state
    local stop
    for stop in "$@"; do
      [ "$BOT_STATE" = "$stop" ] && return 0
    done
    bot_act
  done
}

# How many times the bot answered STATE (on DATE, when given).
bot_count() {
  local entry n=0
  for entry in "${BOT_LOG[@]}"; do
    [[ $entry == *" $1" ]] && [[ -z ${2:-} || $entry == "$2 "* ]] && n=$((n + 1))
  done
  echo "$n"
}

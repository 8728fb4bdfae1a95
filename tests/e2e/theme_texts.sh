# shellcheck shell=bash disable=SC2034  # the THEME_* texts are read by the scripts that source this
# The words each program shows, as far as the end-to-end scripts need them to
# recognise a screen, and the catalogue's numbers (the same in both programs).
# Sourced, never run. Texts are given as the screen shows them: without the
# blanks that a pane capture drops at the end of a row.

# Item n's lowest normal price and the width of its normal price range.
CATALOGUE_BASE=(- 1000 15000 450 5000 10 1500 500 1000 200 600 70 300)
CATALOGUE_SPREAD=(- 3500 15000 900 9000 50 3000 800 2500 500 750 180 600)

# e2e_theme PROGRAM: sets the THEME_* texts of gravolta or kavelmir.
e2e_theme() {
  case "$(basename "$1")" in
    gravolta)
      THEME_TITLE="**Gravolta**"
      THEME_BOARD_HEADING=" Hey dude, the prices of parts here are:"
      THEME_BUY_PROMPT=" What do you wish to buy?"
      THEME_SELL_PROMPT=" What do you wish to sell?"
      THEME_TRAVEL_PROMPT="Where to, dude ?"
      THEME_BANNER=" Vrooooooom!"
      THEME_LOAN_OFFER=" Would you like to visit the Loan Shark?"
      THEME_BANK_OFFER=" Would you like to visit the Bank?"
      THEME_CAPACITY_OFFER=" Will you buy a new truck with a king cab and a dog  \$"
      THEME_DARE_PROMPT=" Will you jump it?"
      THEME_CHASE_LEAD="   Haru Tamsen  with"
      THEME_CHASE_TAIL="of his goons are chasing you."
      THEME_ESCAPE_OK=" You lost them in the dirt."
      THEME_ANONYMOUS="Mystery Dealer"
      THEME_ITEMS=(- Seat Shocks Helmets Tires Forks Gas Grips Oil Gloves Tools Speed Pads)
      THEME_LOCATIONS=(- "Honda" "Varnes" "Yamaha" "Kawasaki" "Shitty Bikes" "Suzuki")
      ;;
    kavelmir)
      THEME_TITLE="K-Vale   KAVELMIR"
      THEME_BOARD_HEADING=" Malibu Dude! Want some fucking drugs ?:"
      THEME_BUY_PROMPT=" What you need, fool?"
      THEME_SELL_PROMPT=" What do you wish to dump?"
      THEME_TRAVEL_PROMPT="Where to, chump?"
      THEME_BANNER=" Sticksville"
      THEME_LOAN_OFFER=" Would you like to visit Lenny Vorhaus?"
      THEME_BANK_OFFER=" Go to the Pittsfield Credit Union"
      THEME_CAPACITY_OFFER=" Want a radical Cash Dorrance Trenchcoat? Cheap, only  \$"
      THEME_DARE_PROMPT=" Want to go with em"
      THEME_CHASE_LEAD=" Officer Drevlin and"
      THEME_CHASE_TAIL="of his deputies are chasing you!"
      THEME_ESCAPE_OK=" You lost them in the bushes."
      THEME_ANONYMOUS="I suck, Sorry."
      THEME_ITEMS=(- Acid Cocaine Hashish Heroin Ludes MDA Opium PCP Peyote Shrooms Speed Weed)
      THEME_LOCATIONS=(- "Hal's" "Orono" "Hathorn Park" "Burnham" "Pittsfield" "Newport")
      ;;
    *) e2e_fail "no theme texts for $1" ;;
  esac
}

# The catalogue number of an item name of the current theme (0 for none).
theme_item_number() {
  local n
  for n in {1..12}; do
    [ "${THEME_ITEMS[$n]}" = "$1" ] && { echo "$n"; return; }
  done
  echo 0
}

# Rows of the game's screen that name items and locations, as a capture shows
# them. A row of the price board: entries "LETTER ITEM PRICE", the price as
# shown ("$1,270").
theme_board_row() {
  local line="    " entry letter item price
  for entry in "$@"; do
    read -r letter item price <<<"$entry"
    line+=$(printf '%s> %-9s%8s      ' "$letter" "${THEME_ITEMS[$item]}" "$price")
  done
  echo "${line%"${line##*[! ]}"}"
}

# A row of the destinations: locations FIRST to FIRST + 2.
theme_destinations_row() {
  local line="   " n
  for n in $(seq "$1" $(($1 + 2))); do
    line+=$(printf '%-28s' " $n.  ${THEME_LOCATIONS[$n]}")
  done
  echo "${line%"${line##*[! ]}"}"
}

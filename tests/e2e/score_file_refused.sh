#!/usr/bin/env bash
# Score files the game refuses at its start, played by root in a shared
# directory (mode 2775, the group of nobody) where another user planted
#   kavelmir.sco -> a file only root may read (mode 0640): the game stops
#     before the first game with the reason and --score-file, on its screen
#     and on stderr; the file is untouched, nothing new is in the directory,
#     and nothing there is readable by the group                    status 1
#   kavelmir.sco -> a name where nothing is yet: the same, and nothing is
#     created there                                                 status 1
# and, anywhere, a --score-file name of 4,000 characters: the reason (File
# name too long) reaches stderr whole, the name cut in the middle.  status 1
#
# Usage: score_file_refused.sh PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"

program=$(realpath "$1")
name=$(basename "$program")
if [ "$(id -u)" != 0 ]; then
  echo "planting another user's link needs root: end-to-end test skipped"
  exit 77
fi
e2e_setup refused
clock="2026-12-05 00:00:30"
hint=" (--score-file=PATH keeps the high scores elsewhere)"
refused="kavelmir.sco: is somebody else's symbolic link, which the game does not follow$hint"

shared="$E2E_WORK/shared"
mkdir "$shared"
chgrp "$(id -gn nobody)" "$shared"
chmod 2775 "$shared"
secret="$E2E_WORK/secret.txt"
echo "root:only the owner may read this line" >"$secret"
chmod 0640 "$secret"
cp -p "$secret" "$E2E_WORK/secret.original"

# stop_at_start SESSION DIRECTORY TEXT [ARGUMENTS...]: the program stops at
# its start with TEXT (which fills rows from row 2) and status 1.
stop_at_start() {
  local session=$1 directory=$2 text=$3
  shift 3
  e2e_start "$session" 80 26 "$clock" "$directory" "$program" "$@"
  e2e_wait_text "Hit any key to return to system"
  e2e_expect_row 2 "${text:0:80}"
  sleep 0.7 # past the stop's pause, which drops keys typed ahead
  e2e_press y
  e2e_wait_end
  e2e_expect_status 1 "$session"
  e2e_expect_stderr "$name: $text"
}

# nothing_new TARGET: the shared directory holds only the planted link (so
# nothing there is readable by its group), still the other user's link to
# TARGET, and the secret is as it was.
nothing_new() {
  local target=$1 found
  found=$(cd "$shared" && find . -mindepth 1 ! -name kavelmir.sco)
  [ -z "$found" ] || e2e_fail "the game made files in the shared directory: $found"
  [ -L "$shared/kavelmir.sco" ] && [ "$(readlink "$shared/kavelmir.sco")" = "$target" ] ||
    e2e_fail "the planted link was changed"
  [ "$(stat -c %U "$shared/kavelmir.sco")" = nobody ] || e2e_fail "the planted link changed hands"
  cmp -s "$secret" "$E2E_WORK/secret.original" || e2e_fail "the secret file was written"
  [ "$(stat -c '%a %Y' "$secret")" = "$(stat -c '%a %Y' "$E2E_WORK/secret.original")" ] ||
    e2e_fail "the secret file's mode or time changed"
}

# --- another user's link to a file only root may read -------------------------------
ln -s "$secret" "$shared/kavelmir.sco"
chown -h nobody "$shared/kavelmir.sco"
stop_at_start planted "$shared" "$refused"
nothing_new "$secret"

# --- another user's link to a name where nothing is yet ------------------------------
rm "$shared/kavelmir.sco"
ln -s "$E2E_WORK/made-by-the-game" "$shared/kavelmir.sco"
chown -h nobody "$shared/kavelmir.sco"
stop_at_start dangling "$shared" "$refused"
nothing_new "$E2E_WORK/made-by-the-game"
[ ! -e "$E2E_WORK/made-by-the-game" ] || e2e_fail "the game created the planted link's target"

# --- a name too long for the system -------------------------------------------------
mkdir "$E2E_WORK/play"
long=$(printf 'a%.0s' $(seq 4000))
cut="$(printf 'a%.0s' $(seq 58))...$(printf 'a%.0s' $(seq 58))"
stop_at_start long "$E2E_WORK/play" "$cut: File name too long$hint" "--score-file=$long"

echo "PASS: $name refuses somebody else's links untouched and says why whole"

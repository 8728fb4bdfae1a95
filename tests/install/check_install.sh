#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that both programs and
# their section-6 manual pages land where a player's system looks for them.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
# Just these: what only the Debian package holds (/usr/games, compressed
# pages, the copyright) stays out of a plain install.
installed=$(cd "$prefix" && find . -mindepth 1 | sort)
expected="./bin
./bin/gravolta
./bin/kavelmir
./share
./share/man
./share/man/man6
./share/man/man6/gravolta.6
./share/man/man6/kavelmir.6"
[ "$installed" = "$expected" ] || { echo "installed:"; echo "$installed"; echo "instead of:"; echo "$expected"; exit 1; }
for program in gravolta kavelmir; do
  [ -x "$prefix/bin/$program" ] || { echo "missing $prefix/bin/$program"; exit 1; }
  page="$prefix/share/man/man6/$program.6"
  [ -f "$page" ] || { echo "missing $page"; exit 1; }
  # The page names its program, the options, the keys, the score file and
  # the exit status.
  for needle in ".TH ${program^^} 6" "OPTIONS" '\-\-scores' '\-\-score\-file' '\-\-palette' "KEYS" "kavelmir.sco" \
    "EXIT STATUS" ".B 2"; do
    grep -qF -- "$needle" "$page" || { echo "$page lacks: $needle"; exit 1; }
  done
  if grep -q '@[A-Z_]*@' "$page"; then
    echo "$page has unfilled placeholders"; exit 1
  fi
  if command -v groff >/dev/null; then
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1 || true)
    [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
  fi
done
echo "installed and checked under $prefix"

#!/usr/bin/env bash
# ./play in a tree of its own whose cmake is a stand-in: it configures only
# a tree never configured (or whose presets changed), always lets the build
# tool bring the programs up to date (its words kept off stdout), starts
# the edition the first argument names with the other arguments as they
# came, and leaves no build tree behind when a package it needs cannot be
# installed.
# Usage: play_test.sh SOURCE_DIR
set -euo pipefail
src=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# make_tree DIR: the scripts, a presets file and a cmake that notes its calls
# and makes what configuring and building would.
make_tree() {
  local tree=$1
  mkdir -p "$tree/tools" "$tree/bin"
  cp "$src/play" "$tree/"
  cp "$src/tools/packages.sh" "$tree/tools/"
  echo '{}' >"$tree/CMakePresets.json"
  cat >"$tree/bin/cmake" <<'STUB'
#!/bin/bash
echo "cmake $*" >>"$PLAY_LOG"
echo "cmake's own words"
if [ "$1" = --preset ]; then
  mkdir -p build/release/apps && : >build/release/build.ninja && : >build/release/CMakeCache.txt
elif [ "$1 $2" = "--build --preset" ]; then
  for program in kavelmir gravolta; do
    printf '#!/bin/bash\nprintf "%%s\\n" %s "$@"\n' "$program" >"build/release/apps/$program"
    chmod +x "build/release/apps/$program"
  done
fi
STUB
  chmod +x "$tree/bin/cmake"
}

tree=$work/tree
make_tree "$tree"
export PLAY_LOG=$work/log
configure="cmake --preset release"
build="cmake --build --preset release"

# play_case WHAT CALLS STARTED ARGS...: CALLS are cmake's calls joined by |,
# STARTED the program and its arguments as it saw them, joined by |.
play_case() {
  local what=$1 calls=$2 started=$3
  shift 3
  : >"$PLAY_LOG"
  local output
  output=$(cd / && PATH=$tree/bin:$PATH "$tree/play" "$@" 2>"$work/stderr" | paste -sd '|') ||
    fail "$what: play failed: $(cat "$work/stderr")"
  [ "$output" = "$started" ] || fail "$what: started '$output', not '$started'"
  local logged
  logged=$(paste -sd '|' "$PLAY_LOG")
  [ "$logged" = "$calls" ] || fail "$what: cmake was called as '$logged', not '$calls'"
}

play_case "a fresh tree is configured and built" "$configure|$build" "kavelmir"
play_case "a second run only asks the build tool" "$build" "kavelmir|--scores" --scores
play_case "the first argument names the edition" "$build" "gravolta|--help|x" gravolta --help x
play_case "kavelmir named as well" "$build" "kavelmir" kavelmir
play_case "only the first argument names it" "$build" "kavelmir|--scores|gravolta" --scores gravolta
play_case "arguments keep their blanks" "$build" "gravolta|a b| c" gravolta "a b" " c"
touch -d '+1 minute' "$tree/CMakePresets.json"
play_case "changed presets are configured again" "$configure|$build" "kavelmir"

# A package that is missing and cannot be installed (no apt-get on a PATH
# that holds only what play itself runs): the one command is told, and
# nothing is configured or built.
bare=$work/bare
make_tree "$bare"
sed -i 's|^packages_build=(|&\n  "no-such-package  no-such-command  a tool this machine lacks"|' "$bare/tools/packages.sh"
for tool in bash env id dirname g++ ninja; do
  ln -s "$(command -v "$tool")" "$bare/bin/$tool"
done
: >"$PLAY_LOG"
status=0
said=$(cd / && PATH=$bare/bin "$bare/play" 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "play went on without a package it needs"
[[ $said == *"apt-get install no-such-package"* ]] || fail "play did not tell the command that would install it:
$said"
[ ! -s "$PLAY_LOG" ] || fail "play called cmake without a package it needs: $(cat "$PLAY_LOG")"
[ ! -e "$bare/build" ] || fail "play left a build tree behind"
echo "play: every case behaved"

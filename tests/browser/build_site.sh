#!/usr/bin/env bash
# Builds the browser edition's static folder with the web preset into a build
# directory of the test run's own, for the browser tests.
# Usage: build_site.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
# Debian's emscripten runs its JavaScript tools with Debian's node modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S "$src" --preset web -B "$build" -DKAVELMIR_WEB_TEST_PAGE=ON && cmake --build "$build"; } >"$log" 2>&1; then
  cat "$log"
  echo "FAIL: the browser edition could not be built" >&2
  exit 1
fi
for file in index.html kavelmir.html gravolta.html test.html world.html program.js program.wasm edition.js start.js \
  test_page.js world_game.js world_board.js style.css pc8x16.font \
  copyright.txt manifest.webmanifest icon-32.png icon-192.png icon-512.png sw.js program_setup.js; do
  [ -s "$build/site/$file" ] || { echo "FAIL: the folder has no $file" >&2; exit 1; }
done

#!/usr/bin/env bash
# clang-tidy (the checks in .clang-tidy) and cppcheck over the game's own
# sources, using the compile commands of the build being tested.
# Usage: run_static_checks.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
cd "$src"
mapfile -t files < <(git ls-files 'console/*.cpp' 'engine/*.cpp' 'themes/*.cpp' 'verify/*.cpp' 'apps/*.cpp' 'world/*.cpp' \
                       2>/dev/null || find console engine themes verify apps world -name '*.cpp')
[ ${#files[@]} -gt 0 ] || { echo "no sources found"; exit 1; }
# The browser edition's own sources need emscripten's headers and compiler,
# which builds them with the same warnings as errors; they are not in this
# build's compile commands.
mapfile -t files < <(printf '%s\n' "${files[@]}" | grep -v -e '^console/browser/' -e '^apps/.*_web\.cpp$' -e '^apps/web_program\.cpp$')

status=0
if command -v clang-tidy >/dev/null; then
  # The sanitizer flags of the build are gcc's; clang-tidy only needs to parse.
  if ! printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet \
         --extra-arg=-Wno-unknown-warning-option 2>/dev/null; then
    echo "clang-tidy found problems"
    status=1
  fi
else
  echo "clang-tidy not installed: skipped"
fi

if command -v cppcheck >/dev/null; then
  if ! cppcheck --quiet --error-exitcode=1 --enable=warning,performance,portability \
         --inline-suppr --std=c++20 --language=c++ -I "$src" \
         --suppress=missingIncludeSystem "${files[@]}"; then
    echo "cppcheck found problems"
    status=1
  fi
else
  echo "cppcheck not installed: skipped"
fi
exit $status

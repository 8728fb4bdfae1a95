#!/usr/bin/env bash
# ./check in a tree of its own whose cmake and apt-get are stand-ins: it
# installs what is missing before any step, runs both compilers' workflows,
# runs every step even after one fails, and its status says whether all of
# them passed.
# Usage: check_test.sh SOURCE_DIR
set -euo pipefail
src=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree=$work/tree
mkdir -p "$tree/tools" "$tree/bin"
cp "$src/check" "$tree/"
# The real lists are swapped for one package that only the stand-in
# apt-get installs, so that the test never installs anything itself.
cp "$src/tools/packages.sh" "$tree/tools/"
cat >>"$tree/tools/packages.sh" <<'LISTS'
packages_build=()
packages_test=("stub-package  stub-tool  a tool only the test has")
packages_world=()
LISTS
cat >"$tree/bin/id" <<'STUB'
#!/bin/bash
echo 0
STUB
cat >"$tree/bin/apt-get" <<'STUB'
#!/bin/bash
echo "apt-get $1" >>"$CHECK_LOG"
[ "$CHECK_APT" = fail ] && exit 100
[ "$1" = install ] && printf '#!/bin/bash\n' >"$CHECK_BIN/stub-tool" && chmod +x "$CHECK_BIN/stub-tool"
exit 0
STUB
# Fails its first call when CHECK_FAIL=first, every call when all.
cat >"$tree/bin/cmake" <<'STUB'
#!/bin/bash
echo "cmake $*" >>"$CHECK_LOG"
case $CHECK_FAIL in
  all) exit 1 ;;
  first) [ "$(grep -c '^cmake' "$CHECK_LOG")" -gt 1 ] || exit 1 ;;
esac
exit 0
STUB
chmod +x "$tree/bin"/*

export CHECK_LOG=$work/log CHECK_BIN=$tree/bin
# run_check APT FAIL: check's status, with its output in $work/out and the
# stand-ins' calls in $work/log.
run_check() {
  rm -f "$tree/bin/stub-tool"
  : >"$CHECK_LOG"
  local status=0
  (cd / && CHECK_APT=$1 CHECK_FAIL=$2 PATH=$tree/bin:$PATH "$tree/check" >"$work/out" 2>&1) || status=$?
  echo "$status"
}
calls() { paste -sd '|' "$CHECK_LOG"; }

status=$(run_check ok none)
[ "$status" = 0 ] || fail "check failed with every step passing: $(cat "$work/out")"
passing=$(calls)
[[ $passing == "apt-get update|apt-get install|cmake "* ]] || fail "the installation did not come first: $passing"
[[ $passing == *"cmake --workflow --preset check|"*"cmake --workflow --preset clang-check"* ]] ||
  fail "the two compilers' workflows did not both run: $passing"
grep -q "every step passed" "$work/out" || fail "check did not say that every step passed: $(cat "$work/out")"

status=$(run_check ok first)
[ "$status" = 1 ] || fail "check's status was $status with its first step failing"
[ "$(calls)" = "$passing" ] || fail "after a failed step the others did not run: $(calls), not $passing"
grep -q "^failed: cmake --workflow --preset check$" "$work/out" || fail "check did not name the failed step: $(cat "$work/out")"

status=$(run_check ok all)
[ "$status" = 1 ] || fail "check's status was $status with every step failing"

status=$(run_check fail none)
[ "$status" = 1 ] || fail "check's status was $status when the installation failed"
[[ $(calls) != *cmake* ]] || fail "a step ran although the installation failed: $(calls)"
echo "check: every case behaved"

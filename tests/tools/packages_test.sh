#!/usr/bin/env bash
# The shared "what is missing" logic of ./play and ./check, on lists of its
# own: apt-get, sudo and id are stand-ins that note how they were called,
# and the PATH holds nothing else, so a machine without apt-get or sudo is
# one fixture away.
# Usage: packages_test.sh SOURCE_DIR
set -euo pipefail
src=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A stand-in apt-get "installs" a package by making its sign: lib-* are
# files, the rest commands. STUB_APT=fail fails, STUB_APT=noop installs
# nothing and says it did.
write_stubs() {
  local bin=$1
  mkdir -p "$bin"
  cat >"$bin/id" <<'STUB'
#!/bin/bash
echo "$STUB_UID"
STUB
  cat >"$bin/sudo.stub" <<'STUB'
#!/bin/bash
echo "sudo $*" >>"$STUB_LOG"
exec "$@"
STUB
  cat >"$bin/apt-get.stub" <<'STUB'
#!/bin/bash
echo "apt-get $* (DEBIAN_FRONTEND=${DEBIAN_FRONTEND-unset})" >>"$STUB_LOG"
echo "<apt-get ran>" >&2
[ "$STUB_APT" = fail ] && exit 100
[ "$1" = install ] && [ "$STUB_APT" != noop ] || exit 0
for package in "$@"; do
  case $package in
    -*) ;;
    lib-*) : >"$STUB_FILES/$package.h" ;;
    *) printf '#!/bin/bash\n' >"$STUB_BIN/$package" && /bin/chmod +x "$STUB_BIN/$package" ;;
  esac
done
STUB
  chmod +x "$bin"/*
  # After the chmod, which would follow the link to the system's env: a
  # player who is not root may not change that file.
  ln -s "$(command -v env)" "$bin/env"
}

# run_case WHAT UID SUDO APT PRESENT RC CALLS SAYS...
#   SUDO: yes or no; APT: ok, fail, noop or none; PRESENT: the packages there
#   at the start; RC: packages_install's status; CALLS: the stand-ins' calls,
#   joined by |; SAYS: texts the output holds, in this order.
run_case() {
  local what=$1 uid=$2 sudo=$3 apt=$4 present=$5 rc=$6 calls=$7
  shift 7
  local dir=$work/case$((++case_number))
  local bin=$dir/bin files=$dir/files
  mkdir -p "$files"
  write_stubs "$bin"
  [ "$sudo" = yes ] && mv "$bin/sudo.stub" "$bin/sudo"
  [ "$apt" = none ] || mv "$bin/apt-get.stub" "$bin/apt-get"
  local package
  for package in $present; do
    case $package in
      lib-*) : >"$files/$package.h" ;;
      *) printf '#!/bin/bash\n' >"$bin/$package" && chmod +x "$bin/$package" ;;
    esac
  done
  : >"$dir/log"
  local status=0 output
  output=$(
    export PATH=$bin STUB_UID=$uid STUB_LOG=$dir/log STUB_APT=$apt STUB_BIN=$bin STUB_FILES=$files
    . "$src/tools/packages.sh"
    # shellcheck disable=SC2034  # read by packages.sh
    packages_build=(
      "tool-a  tool-a        the a tool"
      "lib-c   $files/lib-c.h  the c header"
    )
    # shellcheck disable=SC2034
    packages_test=("tool-b  tool-b  the b tool")
    packages_install build test 2>&1
  ) || status=$?
  [ "$status" = "$rc" ] || fail "$what: status $status, not $rc; it said:
$output"
  local logged
  logged=$(paste -sd '|' "$dir/log")
  [ "$logged" = "$calls" ] || fail "$what: the calls were
  $logged
not
  $calls"
  local rest=$output text
  for text in "$@"; do
    [[ $rest == *"$text"* ]] || fail "$what: '$text' is not in (or not in its order in) what it said:
$output"
    rest=${rest#*"$text"}
  done
  [ $# -gt 0 ] || [ -z "$output" ] || fail "$what: said something with nothing to do:
$output"
}

case_number=0
install="install -y -qq --no-install-recommends"
run_case "everything there: no apt-get, nothing said" 0 no ok "tool-a lib-c tool-b" 0 ""
run_case "everything there, as a user without sudo or apt-get" 1000 no none "tool-a lib-c tool-b" 0 ""
run_case "root installs only what is missing, saying what and why first" 0 yes ok "tool-a" 0 \
  "apt-get update -qq (DEBIAN_FRONTEND=noninteractive)|apt-get $install lib-c tool-b (DEBIAN_FRONTEND=noninteractive)" \
  "lib-c" "the c header" "tool-b" "the b tool" "apt-get install lib-c tool-b" "<apt-get ran>"
run_case "a user installs through sudo" 1000 yes ok "lib-c" 0 \
  "sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq|apt-get update -qq (DEBIAN_FRONTEND=noninteractive)|sudo env DEBIAN_FRONTEND=noninteractive apt-get $install tool-a tool-b|apt-get $install tool-a tool-b (DEBIAN_FRONTEND=noninteractive)" \
  "sudo apt-get install tool-a tool-b" "<apt-get ran>"
run_case "a user without sudo is told the command" 1000 no ok "tool-a" 1 "" \
  "the c header" "the b tool" "cannot install" "  sudo apt-get install lib-c tool-b" \
  "as root: su -c 'apt-get install lib-c tool-b'"
run_case "no apt-get: the command is told" 0 no none "tool-b" 1 "" \
  "cannot install" "  apt-get install tool-a lib-c" "Needs"
run_case "apt-get fails: the command is told" 0 no fail "" 1 \
  "apt-get update -qq (DEBIAN_FRONTEND=noninteractive)" \
  "<apt-get ran>" "failed" "  apt-get install tool-a lib-c tool-b"
run_case "apt-get leaves a sign missing" 0 no noop "tool-a tool-b" 1 \
  "apt-get update -qq (DEBIAN_FRONTEND=noninteractive)|apt-get $install lib-c (DEBIAN_FRONTEND=noninteractive)" \
  "Still missing" "lib-c"

# The lists the scripts really use: every line has a package, a sign and a
# reason, and no package is listed twice.
(
  . "$src/tools/packages.sh"
  seen=" "
  for line in "${packages_build[@]}" "${packages_test[@]}" "${packages_world[@]}"; do
    read -r package sign why <<<"$line"
    [ -n "$why" ] || fail "the line '$line' lacks a sign or a reason"
    [[ $seen != *" $package "* ]] || fail "$package is listed twice"
    seen+="$package "
  done
)
echo "packages: every case behaved"

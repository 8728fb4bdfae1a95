#!/usr/bin/env bash
# Makes the Debian package as the README says, from the release preset in a
# scratch build directory, and checks what it holds: both programs in
# /usr/games, their manual pages compressed in section 6, the copyright and
# the changelog, and sensible control fields. Then lintian, where installed,
# must find no error and no warning.
# Usage: check_deb.sh SOURCE_DIR VERSION [CXX_COMPILER]
set -euo pipefail
src=$1
version=$2
compiler=${3:-}
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cmake cpack dpkg-deb dpkg-shlibdeps gzip readelf; do
  command -v "$tool" >/dev/null || fail "$tool is missing (dpkg-dev has dpkg-shlibdeps)"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=$work/build
log=$work/log
{
  cmake -S "$src" --preset release -B "$build" ${compiler:+-DCMAKE_CXX_COMPILER="$compiler"} &&
    cmake --build "$build" -j 4 &&
    (cd "$build" && cpack -G DEB)
} >"$log" 2>&1 || { cat "$log"; fail "the package could not be made"; }
deb=$build/kavelmir_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { cat "$log"; fail "no $deb"; }

# Everything in it, with owners and modes.
contents=$(dpkg-deb -c "$deb" | awk '{print $1, $2, $6}')
expected="drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/games/
-rwxr-xr-x root/root ./usr/games/gravolta
-rwxr-xr-x root/root ./usr/games/kavelmir
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/kavelmir/
-rw-r--r-- root/root ./usr/share/doc/kavelmir/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/kavelmir/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man6/
-rw-r--r-- root/root ./usr/share/man/man6/gravolta.6.gz
-rw-r--r-- root/root ./usr/share/man/man6/kavelmir.6.gz"
[ "$contents" = "$expected" ] || fail "the package holds
$contents
instead of
$expected"
echo "$contents"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kavelmir ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not the project's $version"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
[[ $(field Maintainer) == *" <"*@*">" ]] || fail "Maintainer: $(field Maintainer)"
[[ $(field Depends) == *libc6* && $(field Depends) == *libstdc++6* ]] || fail "Depends: $(field Depends)"
dpkg-deb -f "$deb" Package Version Section Priority Architecture Maintainer Depends

# What it installs works: the programs answer, the pages and the changelog
# are whole, and the changelog's latest entry is this version.
root=$work/root
dpkg-deb -x "$deb" "$root"
for program in gravolta kavelmir; do
  answer=$("$root/usr/games/$program" --version)
  [ "$answer" = "$program $version" ] || fail "$program --version says '$answer'"
  page=$root/usr/share/man/man6/$program.6.gz
  gzip -t "$page" || fail "$page is not whole"
  zcat "$page" | grep -qF -- '\-\-score\-file' || fail "$page does not describe --score-file"
  if command -v groff >/dev/null; then
    warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1 || true)
    [ -z "$warnings" ] || fail "$page: $warnings"
  fi
done
top=$(zcat "$root/usr/share/doc/kavelmir/changelog.gz" | head -1)
[[ $top == "kavelmir ($version) "* ]] || fail "the changelog's latest entry is '$top', not version $version"
copyright=$root/usr/share/doc/kavelmir/copyright
[ -s "$copyright" ] || fail "the copyright file is empty"
# The copyright text names every library the programs link.
for program in gravolta kavelmir; do
  for library in $(readelf -d "$root/usr/games/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\.so.*\]/\1/p'); do
    grep -qw -- "$library" "$copyright" || fail "$program links $library, which the copyright text does not name"
  done
done

if command -v lintian >/dev/null; then
  # Root is warned against, and tags of the info level are not counted.
  report=$(lintian "$deb" 2>&1 | grep -v 'running with root privileges' || true)
  [ -z "$report" ] || fail "lintian:
$report"
  echo "lintian: no errors or warnings"
else
  echo "lintian is not installed: its check skipped"
fi
echo "PASS: $(basename "$deb")"

#!/usr/bin/env bash
# Every C++ file of the tree is laid out as .clang-format says; prints the
# files that are not (clang-format -i fixes them).
# Usage: check_format.sh SOURCE_DIR
set -euo pipefail
cd "$1"
command -v clang-format >/dev/null || { echo "clang-format is not installed (Debian package clang-format)"; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' 2>/dev/null || find . -name build -prune -o \( -name '*.cpp' -o -name '*.hpp' \) -print)
[ ${#files[@]} -gt 0 ] || { echo "no sources found"; exit 1; }
clang-format --dry-run --Werror "${files[@]}"

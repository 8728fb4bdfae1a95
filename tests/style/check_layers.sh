#!/usr/bin/env bash
# The layers of the tree, from the bottom up:
#
#   console            the screen core and the device seam
#   console/terminal   the terminal device       console/scripted   the scripted device
#   console/browser    the browser device
#   themes             engine/files (the game's own files, by the player's path)
#   engine/state  <  engine/recording, engine/screens  <  engine/high_scores, engine/events  <  engine
#   engine/state  <  engine/high_scores/file (draws nothing)  <  engine/high_scores
#   verify             recordings checked without a terminal (the library for
#                      a server brings the scripted device)
#   apps               world (the world table's service and workers)
#
# A file may include files of its own folder and of the folders below it,
# never of a folder above it or beside it; the screen core and the devices
# name nothing of the game or its themes. No two files of a folder include
# each other round a circle. Every product header is listed in a target, so
# that the build compiles it on its own.
# Usage: check_layers.sh SOURCE_DIR HEADER_LIST
set -euo pipefail
src=$1
listed=$2
cd "$src"

# The folders each folder may include from, besides itself.
allowed() {
  case $1 in
    console) echo "" ;;
    console/terminal | console/scripted | console/browser) echo "console" ;;
    themes) echo "console" ;;
    engine/files) echo "" ;;
    engine/state) echo "console themes engine/files" ;;
    engine/screens | engine/recording) echo "console themes engine/files engine/state" ;;
    engine/high_scores/file) echo "console engine/files engine/state" ;;
    engine/high_scores) echo "console themes engine/files engine/state engine/screens engine/high_scores/file" ;;
    engine/events) echo "console themes engine/files engine/state engine/screens" ;;
    engine) echo "console themes engine/files engine/state engine/screens engine/high_scores engine/events engine/recording" ;;
    verify) echo "console console/scripted themes engine engine/state engine/recording" ;;
    apps) echo "console themes engine engine/files engine/state engine/high_scores/file engine/recording verify" ;;
    world) echo "console themes engine engine/state engine/high_scores engine/high_scores/file engine/recording verify" ;;
    *) echo "?" ;;
  esac
}

mapfile -t files < <(git ls-files 'console/*.[ch]pp' 'engine/*.[ch]pp' 'themes/*.[ch]pp' 'verify/*.[ch]pp' 'apps/*.[ch]pp' \
                     'world/*.[ch]pp' 2>/dev/null || find console engine themes verify apps world -name '*.[ch]pp')
[ ${#files[@]} -gt 0 ] || { echo "no sources found"; exit 1; }

status=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
for file in "${files[@]}"; do
  folder=$(dirname "$file")
  ok=$(allowed "$folder")
  if [ "$ok" = "?" ]; then
    echo "$file: in a folder the layers do not know ($folder)"
    status=1
    continue
  fi
  while IFS= read -r included; do
    target_folder=$(dirname "$included")
    if [ "$target_folder" = "$folder" ]; then
      # Files of one folder: remember the edge for the cycle check.
      echo "$file ${included}" >> "$edges"
      continue
    fi
    if [[ " $ok " != *" $target_folder "* ]]; then
      echo "$file includes $included: $folder may not reach $target_folder"
      status=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done

# A helper in a folder of its own never includes the entry point it serves.
for helpers in engine/high_scores engine/events; do
  entry="engine/$(basename "$helpers").hpp"
  [ "$helpers" = engine/events ] && entry=engine/random_events.hpp
  if grep -ln "#include \"$entry\"" "$helpers"/* 2>/dev/null; then
    echo "the helpers above include their entry point $entry"
    status=1
  fi
done

# tsort reports a loop among the includes of one folder.
if [ -s "$edges" ] && ! tsort "$edges" >/dev/null 2>"$edges.loop"; then
  echo "includes go round in a circle:"
  cat "$edges.loop"
  status=1
fi
rm -f "$edges.loop"

# Every product header is one the build compiles on its own.
for file in "${files[@]}"; do
  if [[ $file == *.hpp ]] && ! grep -qx "$file" "$listed"; then
    echo "$file is not listed in the sources of any product target"
    status=1
  fi
done
exit $status

#!/usr/bin/env bash
# A run of the program owns everything it changes (the run context), and the
# console and its device are the one global: so the objects of the engine,
# the themes and the programs hold nothing writable of static storage
# duration. Lists every object symbol those objects place in a writable
# section (.bss, .data, thread-local data, common), tables the compiler
# could not make read-only included.
#
# Left out: .data.rel.ro (read-only once the program is loaded), the
# compiler's DW.ref.* words, which point the exception unwinder at its
# personality routine, AddressSanitizer's __odr_asan.* markers of exported
# names and the sanitizers' nameless descriptors (__unnamed_N): none of them
# is state of the game, and every object of the game's own has a name.
# Usage: check_static_state.sh OBJECT_LIST_FILE
set -euo pipefail
list=$1
mapfile -t objects < <(grep -v '^$' "$list")
[ ${#objects[@]} -gt 0 ] || { echo "no object files listed in $list"; exit 1; }

status=0
for object in "${objects[@]}"; do
  [ -f "$object" ] || { echo "$object: missing"; status=1; continue; }
  # objdump -t: value, flags, section, size, name; "O" marks an object.
  found=$(objdump -t "$object" | awk '
    $0 ~ / O / {
      section = $(NF - 2); name = $NF
      if (section ~ /^\.data\.rel\.ro/) next
      if (name ~ /^(DW\.ref\.|__odr_asan\.|__unnamed_[0-9]+$)/) next
      if (section ~ /^(\.bss|\.data|\.tbss|\.tdata|\*COM\*)/) print section, name
    }')
  if [ -n "$found" ]; then
    echo "$object holds writable state:"
    while IFS= read -r line; do
      echo "  ${line%% *} $(echo "${line#* }" | c++filt)"
    done <<< "$found"
    status=1
  fi
done
exit $status

#!/usr/bin/env bash
# A run of the program owns everything it changes (the run context), and the
# console's one screen and its device are the one global: so the objects of
# the screen core, the engine, the themes, the verifier and the programs hold
# nothing writable of static storage duration but the names given after the
# list (the devices, in folders of their own, are not listed). Lists every object symbol those objects place in a writable
# section (.bss, .data, thread-local data, common), tables the compiler
# could not make read-only included.
#
# Left out: .data.rel.ro (read-only once the program is loaded), the
# compiler's DW.ref.* words, which point the exception unwinder at its
# personality routine, AddressSanitizer's __odr_asan.* markers of exported
# names and the sanitizers' nameless descriptors (__unnamed_N): none of them
# is state of the game, and every object of the game's own has a name.
# Usage: check_static_state.sh OBJECT_LIST_FILE [ALLOWED_NAME...]
#   ALLOWED_NAME: a demangled name that may hold state, as c++filt writes it
set -euo pipefail
list=$1
shift
allowed=("$@")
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
  [ -n "$found" ] || continue
  told=""
  while IFS= read -r line; do
    name=$(echo "${line#* }" | c++filt)
    for exception in "${allowed[@]}"; do
      [ "$name" = "$exception" ] && continue 2
    done
    told+="  ${line%% *} $name"$'\n'
  done <<< "$found"
  if [ -n "$told" ]; then
    echo "$object holds writable state:"
    printf '%s' "$told"
    status=1
  fi
done
exit $status

#!/usr/bin/env bash
# The device check at configure time, on a small build of its own: a program
# that uses the screen core with no device or with two stops the
# configuration with a message naming the program and the devices; one
# device, or a device without the core, passes.
#
# Usage: device_check_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$(cd "$1" && pwd)
fixture="$source_dir/tests/cmake/device_check"
work=$(mktemp -d "${TMPDIR:-/tmp}/kavelmir-device-check.XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
# links | expected status | expected message ("" when it passes)
cases=(
  "console_core|1|program uses the screen core but links no device: link one of device_terminal, device_scripted"
  "engine|1|program uses the screen core but links no device"
  "console_core;device_terminal|0|"
  "play_support|0|"
  "device_terminal|0|"
  "play_support;device_terminal|1|program links more than one device (device_terminal and device_scripted): link only one of device_terminal, device_scripted"
  "console_core;device_scripted;device_terminal|1|program links more than one device (device_scripted and device_terminal)"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r links status message <<<"$entry"
  build="$work/$(echo "$links" | tr ';' '_')"
  output=$(cmake -S "$fixture" -B "$build" -G Ninja "-DLINKS=$links" "-DKAVELMIR_SOURCE_DIR=$source_dir" 2>&1)
  got=$?
  ((got == 0)) || got=1
  if [ "$got" != "$status" ]; then
    echo "FAIL: linking $links: status $got, expected $status"$'\n'"$output"
    failures=$((failures + 1))
  elif [ -n "$message" ] && ! tr -s ' \n' ' ' <<<"$output" | grep -qF -- "$message"; then
    echo "FAIL: linking $links: the message lacks '$message'"$'\n'"$output"
    failures=$((failures + 1))
  else
    echo "ok: linking $links"
  fi
done
((failures == 0))

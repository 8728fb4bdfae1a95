#!/usr/bin/env bash
# Runs a command beside a world table of its own:
#   with_world.sh BUILD_DIR SITE_DIR [--workers=N] -- COMMAND [ARGS...]
# A temporary PostgreSQL cluster (initdb in a temporary folder), migrated;
# the service on 127.0.0.1 at a free port serving SITE_DIR (- for none), and
# N workers (default 2). The command gets WORLD_URL (http://127.0.0.1:PORT),
# WORLD_PROGRAM (the kavelmir-world program), WORLD_OWNER_URL,
# WORLD_WORKER_URL and WORLD_FOLDER (the cluster's folder, for
# tools/world_cluster.sh). Everything is stopped and removed after; the
# status is the command's.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/world_cluster.sh
. "$here/../../tools/world_cluster.sh"

build=$1
site=$2
shift 2
workers=2
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case $1 in
    --workers=*) workers=${1#--workers=} ;;
    *) echo "with_world.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[ "${1-}" = -- ] && shift

program=$build/world/kavelmir-world
folder=$(mktemp -d /tmp/kavelmir-world.XXXXXX)
pids=()
finish() {
  local pid status ended=$? bad=0
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # Asked to stop, the service and the workers end well (or by the signal
  # itself, when it comes before they listen for it); a sanitizer's finding
  # at their end fails the run even when the command passed.
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || { status=$?; [ "$status" -eq 143 ] || bad=$status; }
  done
  if [ "$bad" -ne 0 ] && [ "$ended" -eq 0 ]; then
    echo "with_world.sh: a program of the world table ended with status $bad when asked to stop:" >&2
    cat "$folder/serve.err" "$folder/work.err" >&2 2>/dev/null || true
    ended=1
  fi
  world_cluster_stop "$folder" 2>/dev/null || true
  rm -rf "$folder"
  exit "$ended"
}
trap finish EXIT

# The cluster is thrown away after the run: its commits need not wait for
# the disk, which on a machine busy writing can take seconds each.
export WORLD_PG_FSYNC=${WORLD_PG_FSYNC:-off}
world_cluster_init "$folder"
owner=$(world_cluster_url "$folder" "$(world_cluster_owner)")
"$program" migrate --database="$owner" >/dev/null
world_cluster_roles "$folder"

site_option=()
[ "$site" = - ] || site_option=(--site="$site")
"$program" serve --database="$(world_cluster_url "$folder" kavelmir_world_service)" --port=0 \
  "${site_option[@]}" >"$folder/serve.out" 2>"$folder/serve.err" &
pids+=($!)
for _ in $(seq 100); do
  grep -q 'listening on' "$folder/serve.out" 2>/dev/null && break
  sleep 0.1
done
url=$(sed -n 's|^kavelmir-world: listening on \(http://[^/]*\)/$|\1|p' "$folder/serve.out")
if [ -z "$url" ]; then
  echo "with_world.sh: the service did not start:" >&2
  cat "$folder/serve.err" >&2
  exit 1
fi
for _ in $(seq "$workers"); do
  "$program" work --database="$(world_cluster_url "$folder" kavelmir_world_worker)" >/dev/null 2>>"$folder/work.err" &
  pids+=($!)
done

status=0
WORLD_URL=$url WORLD_PROGRAM=$program WORLD_FOLDER=$folder WORLD_OWNER_URL=$owner \
  WORLD_WORKER_URL=$(world_cluster_url "$folder" kavelmir_world_worker) \
  WORLD_SERVICE_URL=$(world_cluster_url "$folder" kavelmir_world_service) "$@" || status=$?
exit $status

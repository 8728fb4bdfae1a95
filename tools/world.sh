#!/usr/bin/env bash
# The world table on this machine, in one command:
#   ./play world [--workers=N] [--port=P] [--listen=ADDRESS] [--data=DIR]
# Installs what is missing (the PostgreSQL server's programs, the
# libraries; postgresql-common is told first to make no cluster of its
# own), builds the service, starts a PostgreSQL cluster of its own in DIR
# (kept between runs) unless DATABASE_URL names a database, applies the
# migrations, starts the service and N verification workers (one per core,
# at most 4), prints the address, and stops them all on Ctrl+C.
# With DATABASE_URL (the owner role's connection, for the migrations),
# WORLD_SERVICE_URL and WORLD_WORKER_URL name the two roles' connections
# (default: DATABASE_URL for all three).
set -euo pipefail
source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=tools/packages.sh
. "$source/tools/packages.sh"
# shellcheck source=tools/world_cluster.sh
. "$source/tools/world_cluster.sh"

cores=$(nproc)
workers=$((cores < 4 ? cores : 4))
port=8026
listen=127.0.0.1
if [ "$(id -u)" -eq 0 ]; then
  data=/var/lib/kavelmir-world
else
  data=${XDG_DATA_HOME:-$HOME/.local/share}/kavelmir/world
fi
for argument in "$@"; do
  case $argument in
    --workers=*) workers=${argument#--workers=} ;;
    --port=*) port=${argument#--port=} ;;
    --listen=*) listen=${argument#--listen=} ;;
    --data=*) data=${argument#--data=} ;;
    -h | --help)
      sed -n '2,13s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
      exit 0
      ;;
    *)
      echo "world: unknown option $argument (see ./play world --help)" >&2
      exit 2
      ;;
  esac
done

packages_install build world || exit 1

cd "$source"
build=build/world
if [ ! -f "$build/build.ninja" ] || [ CMakePresets.json -nt "$build/CMakeCache.txt" ]; then
  cmake --preset world >/dev/null
fi
cmake --build --preset world --target kavelmir_world >&2
program=$build/world/kavelmir-world

pids=()
own_cluster=
stop_all() {
  trap - INT TERM EXIT
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ -n "$own_cluster" ]; then
    world_cluster_stop "$data" || true
  fi
  echo "world: stopped" >&2
}
trap stop_all EXIT
trap 'exit 0' INT TERM

if [ -n "${DATABASE_URL-}" ]; then
  owner_url=$DATABASE_URL
  service_url=${WORLD_SERVICE_URL:-$DATABASE_URL}
  worker_url=${WORLD_WORKER_URL:-$DATABASE_URL}
else
  if [ ! -f "$data/data/PG_VERSION" ]; then
    echo "world: a new PostgreSQL cluster in $data" >&2
    mkdir -p "$data"
    world_cluster_init "$data"
  else
    world_cluster_start "$data"
  fi
  own_cluster=yes
  owner_url=$(world_cluster_url "$data" "$(world_cluster_owner)")
  service_url=$(world_cluster_url "$data" kavelmir_world_service)
  worker_url=$(world_cluster_url "$data" kavelmir_world_worker)
fi

"$program" migrate --database="$owner_url" >&2
[ -n "$own_cluster" ] && world_cluster_roles "$data"

site=()
if [ -f build/web/site/index.html ]; then
  site=(--site=build/web/site)
else
  echo "world: the browser edition is not built (cmake --workflow --preset web); the API alone is served" >&2
fi
"$program" serve --database="$service_url" --listen="$listen" --port="$port" "${site[@]}" &
pids+=($!)
for _ in $(seq "$workers"); do
  "$program" work --database="$worker_url" >/dev/null &
  pids+=($!)
done
echo "world: $workers worker$([ "$workers" = 1 ] || echo s); Ctrl+C stops everything" >&2
wait "${pids[0]}"

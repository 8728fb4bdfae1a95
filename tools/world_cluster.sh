# shellcheck shell=bash
# A PostgreSQL cluster of the world table's own, in a folder: made with
# initdb, started and stopped with pg_ctl, reached only through a socket in
# that folder (no TCP port, nothing system-wide). Run as root, the cluster
# belongs to the postgres user, as PostgreSQL will not run as root. Shared
# by ./world and the tests. Sourced, never run.

world_pg_bin=${WORLD_PG_BIN:-/usr/lib/postgresql/15/bin}

# world_cluster_as COMMAND...: runs it as the cluster's owner.
world_cluster_as() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# world_cluster_owner: the role initdb makes the superuser.
world_cluster_owner() {
  if [ "$(id -u)" -eq 0 ]; then echo postgres; else id -un; fi
}

# world_cluster_init FOLDER: a new cluster in FOLDER/data, its socket in
# FOLDER/socket, the world table's database made in it.
world_cluster_init() {
  local folder=$1
  mkdir -p "$folder/data" "$folder/socket"
  chmod 0711 "$folder"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$folder/data" "$folder/socket"
  fi
  chmod 0700 "$folder/data" "$folder/socket"
  world_cluster_as "$world_pg_bin/initdb" -D "$folder/data" --auth=peer --auth-local=peer --encoding=UTF8 \
    --locale=C.UTF-8 --username="$(world_cluster_owner)" >"$folder/initdb.log" 2>&1 || {
    cat "$folder/initdb.log" >&2
    return 1
  }
  # Only the socket, only the owner's folder; peer authentication names
  # the roles, so the local user may act as the world table's roles.
  cat >>"$folder/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$folder/socket'
unix_socket_permissions = 0777
max_connections = 200
fsync = ${WORLD_PG_FSYNC:-on}
CONF
  local user
  user=$(id -un)
  cat >"$folder/data/pg_hba.conf" <<CONF
local all all peer map=world
CONF
  cat >"$folder/data/pg_ident.conf" <<CONF
world $user $(world_cluster_owner)
world $user kavelmir_world_service
world $user kavelmir_world_worker
world $(world_cluster_owner) $(world_cluster_owner)
CONF
  world_cluster_start "$folder" || return 1
  world_cluster_as "$world_pg_bin/createdb" -h "$folder/socket" -U "$(world_cluster_owner)" kavelmir_world
}

world_cluster_start() {
  world_cluster_as "$world_pg_bin/pg_ctl" -D "$1/data" -l "$1/data/server.log" -w -t 30 start >/dev/null
}

world_cluster_stop() {
  world_cluster_as "$world_pg_bin/pg_ctl" -D "$1/data" -m fast -w -t 30 stop >/dev/null
}

# world_cluster_url FOLDER ROLE: the connection of ROLE to the database.
world_cluster_url() {
  printf 'host=%s dbname=kavelmir_world user=%s\n' "$1/socket" "$2"
}

# world_cluster_roles FOLDER: once migrated, lets the two roles log in.
world_cluster_roles() {
  world_cluster_as "$world_pg_bin/psql" -q -h "$1/socket" -U "$(world_cluster_owner)" -d kavelmir_world \
    -c 'ALTER ROLE kavelmir_world_service LOGIN' -c 'ALTER ROLE kavelmir_world_worker LOGIN' >/dev/null
}

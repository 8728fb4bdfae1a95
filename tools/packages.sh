# shellcheck shell=bash
# What building and testing the game need from a Debian or Ubuntu system, and
# installing what is missing: shared by ./play, ./play web and ./check. Sourced,
# never run.
#
# One line a package: the Debian package, what shows it is there (a command
# on the PATH, or a file when it starts with /), and why the game needs it.
# A package is installed only when that sign is missing, so a machine that
# has everything never calls apt-get and needs no network.

# shellcheck disable=SC2034  # read through a name reference below
packages_build=(
  "g++             g++                       the C++20 compiler"
  "cmake           cmake                     the build system"
  "ninja-build     ninja                     the build tool the presets use"
  "libncurses-dev  /usr/include/term.h       the terminal database's header and link file (libtinfo)"
  "libcurl4-openssl-dev curl-config        HTTPS to a world table (--world)"
  "nlohmann-json3-dev /usr/include/nlohmann/json.hpp  the world table's JSON: its API, and the answers its clients read"
)

# What the browser edition needs to be built and served (./play web).
# shellcheck disable=SC2034
packages_web=(
  "emscripten      emcc                      the browser edition is built with it"
  "nodejs          node                      builds the browser edition's page files and serves them"
  "node-terser     /usr/share/nodejs/terser/package.json  makes the browser edition's scripts small for the folder"
  "esbuild         esbuild                   puts each page's modules into one script for the folder"
  "cmake           cmake                     the build system"
  "ninja-build     ninja                     the build tool the presets use"
)

# shellcheck disable=SC2034
packages_test=(
  "libgtest-dev    /usr/include/gtest/gtest.h  the unit and scenario tests (GoogleTest)"
  "tmux            tmux                      the end-to-end tests run the programs in it"
  "screen          screen                    one end-to-end test plays inside GNU screen"
  "faketime        faketime                  the end-to-end tests start the game at a fixed second"
  "clang           clang++                   the second compiler every test is built with"
  "clang-format    clang-format              the layout check of the C++ files"
  "clang-tidy      clang-tidy                the static checks"
  "cppcheck        cppcheck                  the static checks"
  "dpkg-dev        dpkg-shlibdeps            the Debian package test"
  "lintian         lintian                   the Debian package test checks the package with it"
  "git             git                       the style and static checks list the tracked files with it"
  "emscripten      emcc                      the browser edition is built with it for its tests"
  "node-terser     /usr/share/nodejs/terser/package.json  the browser edition's scripts are made small for its tests"
  "esbuild         esbuild                   each page's modules are put into one script for its tests"
  "chromium        chromium                  the browser edition's tests play it in headless Chromium"
  "nodejs          node                      runs the browser tests and serves the browser edition"
)

# The world table (./world, and its tests in ./check): the service's
# libraries and the database server's programs. Debian's postgresql-15
# makes and starts a cluster on port 5432 unless postgresql-common is told
# not to first: packages_install does that before it installs the server
# (see packages_quiet_postgresql), and the world table runs a cluster of
# its own in a folder.
# shellcheck disable=SC2034
packages_world=(
  "libboost1.81-dev     /usr/include/boost/beast.hpp              the service's HTTP (Boost.Beast, Boost.Asio)"
  "libpqxx-dev          /usr/include/pqxx/pqxx                    the service's and workers' PostgreSQL client"
  "libssl-dev           /usr/include/openssl/evp.h                the digests of secrets and recordings (SHA-256)"
  "pkgconf              pkg-config                                finds libpqxx for the build"
  "postgresql-15        /usr/lib/postgresql/15/bin/initdb         the database server the world table keeps its store in"
  "curl                 curl                                      ./world's and the tests' look at the service"
)

# packages_quiet_postgresql: before the server's package is installed,
# postgresql-common is told to make no cluster of its own (no database
# the player did not ask for, listening system-wide).
packages_quiet_postgresql() {
  # The folder postgresql-common reads before its own createcluster.conf.
  local folder=/etc/postgresql-common/createcluster.d
  local -a as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" mkdir -p "$folder"
  echo "create_main_cluster = false" | "${as_root[@]}" tee "$folder/kavelmir-world.conf" >/dev/null
}

# packages_missing LIST...: prints the packages of the named lists (build,
# web, test, world) whose sign is missing, one a line (each once).
packages_missing() {
  local list line package sign why
  local -A listed=()
  for list in "$@"; do
    local -n entries="packages_$list"
    for line in "${entries[@]}"; do
      read -r package sign why <<<"$line"
      if [[ $sign == /* ]]; then
        [ -e "$sign" ] && continue
      else
        command -v "$sign" >/dev/null && continue
      fi
      [ -n "${listed[$package]-}" ] && continue
      listed[$package]=1
      printf '%s\n' "$package"
    done
    unset -n entries
  done
}

# packages_why PACKAGE: the reason its line gives.
packages_why() {
  local list line package sign why
  for list in build web test world; do
    local -n entries="packages_$list"
    for line in "${entries[@]}"; do
      read -r package sign why <<<"$line"
      if [ "$package" = "$1" ]; then
        printf '%s\n' "$why"
        return
      fi
    done
    unset -n entries
  done
}

# packages_install LIST...: installs with apt-get what the named lists need
# and the machine lacks, after saying what and why; sudo only when not root.
# Nothing is asked: it runs as well without a terminal (CI). Where it cannot
# install, it prints the command that would and returns 1.
packages_install() {
  local -a missing
  mapfile -t missing < <(packages_missing "$@")
  [ ${#missing[@]} -gt 0 ] || return 0

  local -a as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  local command="${as_root[*]:+${as_root[*]} }apt-get install ${missing[*]}"

  echo "Missing, and needed: ${missing[*]}" >&2
  local package
  for package in "${missing[@]}"; do
    printf '  %-15s %s\n' "$package" "$(packages_why "$package")" >&2
  done
  if ! command -v apt-get >/dev/null || { [ ${#as_root[@]} -gt 0 ] && ! command -v sudo >/dev/null; }; then
    echo "This machine cannot install them from here. On Debian or Ubuntu this would:" >&2
    echo "  $command" >&2
    # A fresh Debian installed with a root password has no sudo at all.
    if [ ${#as_root[@]} -gt 0 ] && command -v apt-get >/dev/null; then
      echo "or, without sudo, as root: su -c '${command#sudo }'" >&2
    fi
    echo "(elsewhere, install the same tools: see \"Needs\" in README.md)" >&2
    return 1
  fi

  if printf '%s\n' "${missing[@]}" | grep -qx 'postgresql-15'; then
    packages_quiet_postgresql
  fi
  echo "Installing them: $command" >&2
  if ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq </dev/null >&2 ||
    ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null >&2; then
    echo "The installation failed; this would install them:" >&2
    echo "  $command" >&2
    return 1
  fi

  mapfile -t missing < <(packages_missing "$@")
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Still missing after the installation: ${missing[*]}" >&2
    return 1
  fi
}

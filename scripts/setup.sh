#!/usr/bin/env bash
# Installs the Debian packages that are missing for what make is about to do:
#   scripts/setup.sh run    building and running the program (make run, make install)
#   scripts/setup.sh test   that, and every test and check (make test and the others; the default)
# As root it installs them; otherwise it says what to install.
set -euo pipefail

# nlohmann-json and libcsv read what --import is given, libzip the SEC's
# bulk archive of company facts, which --import-facts reads in place, and
# zlib inflates its members; muparser evaluates the expressions of --where.
run_packages=(cmake ninja-build g++ libncurses-dev nlohmann-json3-dev libcsv-dev libzip-dev zlib1g-dev
  libmuparser-dev)
# tmux runs the program on a terminal and strace fails its calls for the end
# to end tests. clang and libclang-rt-dev (libFuzzer and clang's sanitizer
# runtimes) are for the fuzz preset; g++ brings its own sanitizer runtimes for
# the asan preset. dpkg-dev, file and lintian build and check the Debian
# package, man-db reads its manual page; file also checks what make install
# installs. make bench times the bulk facts import against unzip and python3
# reading the same archive.
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev tmux strace clang libclang-rt-dev dpkg-dev file lintian
  man-db unzip python3)

case ${1-test} in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: scripts/setup.sh [run|test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: missing packages: ${missing[*]}" >&2
  echo "setup: install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is
# missing. As root it installs them; otherwise it says what to install.
set -euo pipefail

# clang and libclang-rt-dev (libFuzzer and clang's sanitizer runtimes) are for
# the fuzz preset; g++ brings its own sanitizer runtimes for the asan preset.
# nlohmann-json and libcsv read what --import is given; dpkg-dev, file and
# lintian build and check the Debian package, man-db reads its manual page.
packages=(cmake ninja-build g++ libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev tmux clang libclang-rt-dev strace
  nlohmann-json3-dev libcsv-dev dpkg-dev file lintian man-db)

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

#!/usr/bin/env bash
# Checks make install as a user runs it: it builds the program alone, no test,
# and installs it stripped with its manual page and completion; make
# uninstall then removes every file it put in place. It installs into a stage
# of its own (DESTDIR), so nothing outside this directory is touched.
#
# Needs file (scripts/setup.sh test installs it).
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "check-install: $*" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
make install PREFIX=/usr/local DESTDIR="$stage"

installed=$stage/usr/local
for file in bin/kestrova share/man/man1/kestrova.1.gz share/bash-completion/completions/kestrova; do
  [[ -f $installed/$file ]] || fail "make install did not install $file"
done
program=$(file -b "$installed/bin/kestrova")
[[ $program == ELF* && $program == *", stripped"* ]] || fail "the installed program is not stripped: $program"
"$installed/bin/kestrova" --version >/dev/null || fail "the installed program does not run"

# The build holds one program: nothing a test, a benchmark or a fuzz target
# would have linked. CMake's own probes under CMakeFiles do not count.
release=build/release
programs=$(find "$release" -path "$release/CMakeFiles" -prune -o -type f -perm -u+x -print | sort |
  while IFS= read -r file; do [[ $(file -b "$file") == ELF* ]] && echo "$file"; done)
[[ $programs == "$release/src/kestrova" ]] || fail "make install built more than the program: $programs"

make uninstall >/dev/null
left=$(find "$stage" -type f -o -type l)
[[ -z $left ]] || fail "make uninstall left: $left"
echo "check-install: make install installed the stripped program alone, and make uninstall removed it"

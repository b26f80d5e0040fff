#!/usr/bin/env bash
# Builds the Debian package with make deb and checks it: its control fields,
# its file list, lintian. With --install it then installs the package with
# dpkg, runs the installed program, its manual page and its completion,
# removes the package and checks that none of its files is left.
#
# Needs dpkg-deb, lintian, man and file (scripts/setup.sh installs them).
# --install needs root and a machine whose kestrova may be replaced and
# removed, such as CI's own: a kestrova package already installed is removed
# first. Without --install nothing outside this directory is touched.
set -euo pipefail
cd "$(dirname "$0")/.."

install=
case ${1-} in
  --install) install=1 ;;
  '') ;;
  *) echo "usage: scripts/check-package.sh [--install]" >&2; exit 2 ;;
esac
if [[ $install && $(id -u) -ne 0 ]]; then
  echo "check-package: --install needs root (dpkg -i); run it as root on a machine of its own" >&2
  exit 1
fi

fail() { echo "check-package: $*" >&2; exit 1; }

make deb
debs=(kestrova_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one kestrova_*.deb, found: ${debs[*]}"
deb=${debs[0]}

# The package carries the version the program prints.
built_version=$(build/deb/src/kestrova --version)
[[ $built_version == "kestrova "* ]] || fail "unexpected --version: $built_version"
want_version="${built_version#kestrova }-1"

dpkg-deb --info "$deb"
field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == kestrova ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$want_version" ]] || fail "Version is '$(field Version)', --version says $want_version"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Section) == utils ]] || fail "Section is '$(field Section)'"
[[ $(field Depends) == *libc6* ]] || fail "Depends '$(field Depends)' was not computed from the binary"
[[ $deb == "kestrova_${want_version}_$(field Architecture).deb" ]] || fail "file name $deb"
description=$(field Description)
[[ $(head -n 1 <<<"$description") =~ [a-z] ]] || fail "no one-line description"
[[ $(wc -l <<<"$description") -ge 3 ]] || fail "no long description"

# Exactly these paths and their directories, nothing else.
files=(
  /usr/bin/kestrova
  /usr/share/man/man1/kestrova.1.gz
  /usr/share/bash-completion/completions/kestrova
  /usr/share/doc/kestrova/copyright
  /usr/share/doc/kestrova/changelog.Debian.gz
)
want_contents=$(
  for file in "${files[@]}"; do
    echo ".$file"
    dir=${file%/*}
    while [[ $dir ]]; do echo ".$dir/"; dir=${dir%/*}; done
  done | sort -u
)
dpkg-deb --contents "$deb"
contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }' | sort)
diff -u <(echo "$want_contents") <(echo "$contents") || fail "the package's contents differ from the expected paths (- expected, + found)"

lintian --fail-on error --display-info "$deb" || fail "lintian found errors"
echo "check-package: $deb: fields, contents and lintian are as expected"

if [[ ! $install ]]; then
  echo "check-package: not installed; scripts/check-package.sh --install, as root on a machine of its own, also installs and removes it"
  exit 0
fi

if dpkg-query -W -f='${Status}' kestrova 2>/dev/null | grep -q 'ok installed'; then
  echo "check-package: removing the kestrova package installed before"
  dpkg -r kestrova
fi
dpkg -i "$deb"
for file in "${files[@]}"; do
  [[ -f $file ]] || fail "$file was not installed (a path-exclude in /etc/dpkg/dpkg.cfg.d?)"
done

[[ $(/usr/bin/kestrova --version) == "$built_version" ]] || fail "the installed kestrova --version says '$(/usr/bin/kestrova --version)'"
# The package's manual page alone, read without a pager or a terminal.
page=$(MANPATH=/usr/share/man man -P cat kestrova 2>&1) || fail "man kestrova: $page"
# Its footer names the version, which must be the program's.
grep -q "^Kestrova ${built_version#kestrova } " <<<"$page" || fail "man kestrova does not show the manual page of ${built_version}: $page"
completed=$(bash --norc --noprofile -c 'source /usr/share/bash-completion/completions/kestrova
  COMP_WORDS=(kestrova --rep); COMP_CWORD=1; _kestrova kestrova --rep kestrova; echo "${COMPREPLY[*]}"')
[[ $completed == --report ]] || fail "the installed completion of --rep gives '$completed'"
echo "check-package: installed: kestrova --version, man kestrova and the completion work"

dpkg -r kestrova
for path in "${files[@]}" /usr/share/doc/kestrova; do
  [[ ! -e $path ]] || fail "$path is left after dpkg -r kestrova"
done
if dpkg-query -W -f='${Status}' kestrova 2>/dev/null | grep -q 'ok installed'; then
  fail "dpkg still has kestrova installed"
fi
echo "check-package: removed: none of its files is left"

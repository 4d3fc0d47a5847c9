#!/usr/bin/env bash
# make deb: a Debian package of both programs and the gzipped manual page, with the
# dependencies of the libraries the binary links, unpacked into a scratch root (dpkg -x) and
# run from there: --version, and an import and export in a scratch data folder. lintian finds
# nothing to say of it; a maintainer address that cannot receive mail is refused.
# Usage: deb_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

bin_dir=$(cd "${1:?folder of the release binaries}" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
# Without the packaging tools the test cannot run: 77 is what CTest counts as skipped.
for tool in dpkg-deb dpkg-shlibdeps objdump lintian; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d /tmp/tallywick-deb-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# The maintainer is the git author unless DEB_MAINTAINER or DEBEMAIL says; a clone without an
# author names one for the test.
if [ -z "${DEB_MAINTAINER:-}${DEBEMAIL:-}" ] && ! git -C "$src" config user.email >/dev/null; then
  export DEB_MAINTAINER="tallywick test <tallywick-test@example.org>"
fi
env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS make -s -C "$src" deb BUILD="$bin_dir" \
  DEB_DIR="$work" >/dev/null
debs=("$work"/tallywick_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "make deb made no package in $work"
deb=${debs[0]}
version=$("$bin_dir/tallywick" --version | awk '{print $2}')
# The program's version with the Debian revision, 1 unless DEB_REVISION says otherwise.
[ "$(basename "$deb")" = "tallywick_${version}-1_$(dpkg --print-architecture).deb" ] ||
  fail "package name $(basename "$deb")"

# Clean as Debian's own checker sees it: no error, no warning.
lintian_out=$(lintian "$deb" 2>/dev/null) || fail "lintian: $lintian_out"
[ -z "$lintian_out" ] || fail "lintian: $lintian_out"

# Contents, owned by root as installed files are.
listing=$(dpkg-deb -c "$deb")
for f in ./usr/bin/tallywick ./usr/bin/tallywick-upgrade ./usr/share/man/man1/tallywick.1.gz \
  ./usr/share/doc/tallywick/copyright ./usr/share/doc/tallywick/changelog.Debian.gz; do
  grep -qE "^-\S+ root/root .* $f\$" <<<"$listing" || fail "$f missing or not root's: $listing"
done
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tallywick ] || fail "Package field"
[ "$(field Version)" = "$version-1" ] || fail "Version field"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "Maintainer or Description"

# Every library the program links is one the package depends on, found from the binary.
depends=$(field Depends)
names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")
# Read whole first: an awk that stops at its match would cut ldconfig off with SIGPIPE, and
# pipefail would end the test without a word.
cache=$(ldconfig -p)
for lib in $(objdump -p "$bin_dir/tallywick" "$bin_dir/upgrade" | awk '/NEEDED/ {print $2}' | sort -u); do
  path=$(awk -v l="$lib" '$1 == l {print $NF; exit}' <<<"$cache")
  [ -n "$path" ] || fail "cannot find $lib"
  pkg=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path") || fail "no package holds $lib"
  pkg=${pkg%%:*}
  grep -qxF "$pkg" <<<"$names" || fail "Depends lacks $pkg (for $lib): $depends"
done
# apt could install it: every dependency is known to the package system.
if command -v apt-get >/dev/null; then
  apt-get -s install "$deb" >"$work/apt.log" 2>&1 || fail "apt-get cannot install it: $(tail -5 "$work/apt.log")"
fi

# Unpacked into a scratch root and run from there.
dpkg -x "$deb" "$work/root"
program="$work/root/usr/bin/tallywick"
[ "$("$program" --version)" = "tallywick $version" ] || fail "--version of the unpacked program"
gzip -dc "$work/root/usr/share/man/man1/tallywick.1.gz" | cmp -s - "$src/tallywick.1" ||
  fail "the manual page is not tallywick.1"
mkdir "$work/books"
: >"$work/books/HOUSE.CKB"
printf '!Type:Bank\nD1/15/2024\nT-42.50\nPCOFFEE SHOP\n^\n' >"$work/coffee.qif"
"$program" --data "$work/books" import HOUSE "$work/coffee.qif" >/dev/null ||
  fail "import with the unpacked program"
[ "$(stat -c %s "$work/books/HOUSE.CKB")" = 44 ] || fail "the import wrote no record"
out=$("$program" --data "$work/books" export HOUSE)
grep -q '^2024-01-15,.*COFFEE SHOP.*-42.50' <<<"$out" || fail "export: $out"
printf x | "$work/root/usr/bin/tallywick-upgrade" >/dev/null 2>&1 || fail "tallywick-upgrade does not run"
gzip -dc "$work/root/usr/share/doc/tallywick/changelog.Debian.gz" |
  grep -q "^tallywick ($version-1) " || fail "the changelog names another version"

# A maintainer on a host that receives no mail makes no package.
if env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS DEB_MAINTAINER='Someone <someone@localhost>' \
  make -s -C "$src" deb BUILD="$bin_dir" DEB_DIR="$work/refused" >/dev/null 2>&1; then
  fail "a package was made for someone@localhost"
fi
echo "PASS"

#!/usr/bin/env bash
# Builds the Debian package of tallywick from release binaries:
#   tools/make_deb.sh BUILD_DIR OUT_DIR   ->  OUT_DIR/tallywick_VERSION_ARCH.deb
# Both programs (upgrade as tallywick-upgrade) and the manual page, gzipped as Debian does.
# The dependencies are those of the libraries the binaries link now, found by
# dpkg-shlibdeps from the binaries themselves, never a fixed list.
set -euo pipefail
build=$(cd "${1:?folder of the release binaries}" && pwd)
out=$(mkdir -p "${2:?folder for the package}" && cd "$2" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)

for p in tallywick upgrade; do
  [ -x "$build/$p" ] || { echo "make_deb: no program at $build/$p" >&2; exit 1; }
done
version=$("$build/tallywick" --version | awk '{print $2}')
[ -n "$version" ] || { echo "make_deb: tallywick --version gave no version" >&2; exit 1; }
arch=$(dpkg --print-architecture)

work=$(mktemp -d "${TMPDIR:-/tmp}/tallywick-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
root="$work/root"
install -d -m 755 "$root/DEBIAN" "$root/usr/bin" "$root/usr/share/man/man1" \
  "$root/usr/share/doc/tallywick"
install -m 755 --strip "$build/tallywick" "$root/usr/bin/tallywick"
install -m 755 --strip "$build/upgrade" "$root/usr/bin/tallywick-upgrade"
gzip -9n <"$src/tallywick.1" >"$root/usr/share/man/man1/tallywick.1.gz"
install -m 644 "$src/README.md" "$root/usr/share/doc/tallywick/README.md"
chmod 644 "$root/usr/share/man/man1/tallywick.1.gz"

# dpkg-shlibdeps reads debian/control of a source tree: a minimal one in the scratch folder.
mkdir -p "$work/src/debian"
printf 'Source: tallywick\n\nPackage: tallywick\nArchitecture: any\n' >"$work/src/debian/control"
depends=$(cd "$work/src" && dpkg-shlibdeps -O -e"$root/usr/bin/tallywick" \
  -e"$root/usr/bin/tallywick-upgrade" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "make_deb: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
cat >"$root/DEBIAN/control" <<CONTROL
Package: tallywick
Version: $version
Architecture: $arch
Maintainer: ${DEBFULLNAME:-tallywick maintainers} <${DEBEMAIL:-tallywick@localhost}>
Installed-Size: $size
Depends: $depends
Section: utils
Priority: optional
Description: personal bookkeeping in the terminal
 Any number of checkbook registers and one credit-card register, kept in
 fixed-size binary record files, in overlapping windows with a menu bar and a
 status line; reconciles a checkbook, prints reports, imports OFX, QIF and CSV
 statements and exports CSV, QIF and ledger journals. tallywick-upgrade renames
 the data files of version 1. The books live in ~/.local/share/tallywick/CHKFILES.
CONTROL
chmod 644 "$root/DEBIAN/control"

deb="$out/tallywick_${version}_${arch}.deb"
dpkg-deb --root-owner-group --build "$root" "$deb" >/dev/null
echo "$deb"

#!/usr/bin/env bash
# Builds the Debian package of tallywick from release binaries:
#   tools/make_deb.sh BUILD_DIR OUT_DIR   ->  OUT_DIR/tallywick_VERSION-REVISION_ARCH.deb
# Both programs (upgrade as tallywick-upgrade) and the manual page, gzipped as Debian does,
# with the copyright file and a Debian changelog. The dependencies are those of the
# libraries the binaries link now, found by dpkg-shlibdeps from the binaries themselves,
# never a fixed list.
# Settings (environment): DEB_MAINTAINER "Name <address>", the package's maintainer, by
# default DEBFULLNAME and DEBEMAIL, else the git author of the source tree; an address on a
# host that cannot receive mail (localhost, none) is refused. DEB_REVISION, the Debian
# revision, 1 by default. SOURCE_DATE_EPOCH dates the changelog, by default the last commit.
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
revision=${DEB_REVISION:-1}
[[ "$revision" =~ ^[0-9A-Za-z.+~]+$ ]] || { echo "make_deb: DEB_REVISION '$revision' is not a Debian revision" >&2; exit 1; }
full_version="$version-$revision"

maintainer=${DEB_MAINTAINER:-}
if [ -z "$maintainer" ] && [ -n "${DEBEMAIL:-}" ]; then
  maintainer="${DEBFULLNAME:-tallywick maintainers} <$DEBEMAIL>"
fi
if [ -z "$maintainer" ] && git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
  name=$(git -C "$src" config user.name || true)
  email=$(git -C "$src" config user.email || true)
  [ -n "$name" ] && [ -n "$email" ] && maintainer="$name <$email>"
fi
[ -n "$maintainer" ] || {
  echo "make_deb: name the maintainer: DEB_MAINTAINER='Name <address>'" >&2
  exit 1
}
# Mail must be able to reach the address: a name, then an address whose host has a dot and
# is not this machine.
[[ "$maintainer" =~ ^[^\<\>]+\ \<[^@\<\>\ ]+@([^@\<\>\ ]+)\>$ ]] || {
  echo "make_deb: DEB_MAINTAINER '$maintainer' is not 'Name <address>'" >&2
  exit 1
}
host=${BASH_REMATCH[1],,}
if [[ "$host" != *.* || "$host" == localhost* || "$host" == *.localhost || "$host" == *.localdomain ||
      "$host" == *.local ]]; then
  echo "make_deb: the maintainer address '$maintainer' is on a host that receives no mail" >&2
  exit 1
fi
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$src" log -1 --format=%ct 2>/dev/null || date +%s)}

work=$(mktemp -d "${TMPDIR:-/tmp}/tallywick-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
root="$work/root"
install -d -m 755 "$root/DEBIAN" "$root/usr/bin" "$root/usr/share/man/man1" \
  "$root/usr/share/doc/tallywick" "$root/usr/share/lintian/overrides"
install -m 755 --strip "$build/tallywick" "$root/usr/bin/tallywick"
install -m 755 --strip "$build/upgrade" "$root/usr/bin/tallywick-upgrade"
gzip -9n <"$src/tallywick.1" >"$root/usr/share/man/man1/tallywick.1.gz"
# The upgrade program is described in tallywick's own page.
ln -s tallywick.1.gz "$root/usr/share/man/man1/tallywick-upgrade.1.gz"
install -m 644 "$src/README.md" "$root/usr/share/doc/tallywick/README.md"
install -m 644 "$src/tools/deb/copyright" "$root/usr/share/doc/tallywick/copyright"
install -m 644 "$src/tools/deb/lintian-overrides" "$root/usr/share/lintian/overrides/tallywick"
chmod 644 "$root/usr/share/man/man1/tallywick.1.gz"
{
  printf 'tallywick (%s) unstable; urgency=medium\n\n' "$full_version"
  printf '  * Release %s of tallywick and tallywick-upgrade.\n\n' "$version"
  printf ' -- %s  %s\n' "$maintainer" "$(LC_ALL=C date -u -R -d "@$epoch")"
} | gzip -n -9 >"$root/usr/share/doc/tallywick/changelog.Debian.gz"
chmod 644 "$root/usr/share/doc/tallywick/changelog.Debian.gz"

# dpkg-shlibdeps reads debian/control of a source tree: a minimal one in the scratch folder.
mkdir -p "$work/src/debian"
printf 'Source: tallywick\n\nPackage: tallywick\nArchitecture: any\n' >"$work/src/debian/control"
depends=$(cd "$work/src" && dpkg-shlibdeps -O -e"$root/usr/bin/tallywick" \
  -e"$root/usr/bin/tallywick-upgrade" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "make_deb: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
cat >"$root/DEBIAN/control" <<CONTROL
Package: tallywick
Version: $full_version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $size
Depends: $depends
Section: utils
Priority: optional
Description: personal bookkeeping in the terminal
 Any number of checkbook registers and one credit-card register, kept in
 fixed-size binary record files, in overlapping windows with a menu bar and a
 status line; reconciles a checkbook, prints reports, imports OFX, QIF and CSV
 statements and exports CSV, QIF and ledger journals. tallywick-upgrade renames
 the data files of version 1. The books live in
 ~/.local/share/tallywick/CHKFILES.
CONTROL
chmod 644 "$root/DEBIAN/control"

deb="$out/tallywick_${full_version}_${arch}.deb"
dpkg-deb --root-owner-group --build "$root" "$deb" >/dev/null
echo "$deb"

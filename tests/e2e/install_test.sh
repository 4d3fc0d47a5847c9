#!/usr/bin/env bash
# make install and uninstall in the GNU layout, and where an installed program keeps the
# books: beside it when its folder holds CHKFILES already or is the user's own and no bin
# folder, else in $XDG_DATA_HOME/tallywick/CHKFILES (~/.local/share/... by default), for
# both programs.
# Usage: install_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail
umask 022  # another user reads what the test writes

bin_dir=$(cd "${1:?folder of the release binaries}" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/tallywick-install-XXXXXX)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
fail() {
  echo "FAIL: $*"
  exit 1
}
# The Makefile as a user runs it, with the release binaries under test.
mk() {
  env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS -u PREFIX -u BINDIR -u MANDIR -u DESTDIR \
    make -s -C "$src" BUILD="$bin_dir" "$@" >/dev/null
}
files_of() { (cd "$1" && find . -type f | sort); }

# --- The layout: PREFIX (default /usr/local), bin/, share/man/man1/, DESTDIR.
mk install DESTDIR="$work/stage" PREFIX=/usr
[ "$(files_of "$work/stage")" = "./usr/bin/tallywick
./usr/bin/tallywick-upgrade
./usr/share/man/man1/tallywick.1" ] || fail "install with PREFIX=/usr put: $(files_of "$work/stage")"
for p in tallywick tallywick-upgrade; do
  [ "$(stat -c %a "$work/stage/usr/bin/$p")" = 755 ] || fail "$p is not mode 755"
done
[ "$(stat -c %a "$work/stage/usr/share/man/man1/tallywick.1")" = 644 ] || fail "man page mode"
cmp -s "$src/tallywick.1" "$work/stage/usr/share/man/man1/tallywick.1" || fail "man page differs"
mk install DESTDIR="$work/default"
[ "$(files_of "$work/default")" = "./usr/local/bin/tallywick
./usr/local/bin/tallywick-upgrade
./usr/local/share/man/man1/tallywick.1" ] || fail "default PREFIX put: $(files_of "$work/default")"

# --- A user who cannot write the installed folder: as root, another uid (root may write
# anywhere); otherwise the folder is made read-only. The user's own folders are made first.
prog="$work/stage/usr/bin"
home="$work/home"
xdg="$work/xdg"
mkdir -p "$home/mine" "$home/.local/bin" "$xdg"
cp "$bin_dir/tallywick" "$home/mine/"
cp "$bin_dir/tallywick" "$home/.local/bin/"
printf '!Type:Bank\nD1/15/2024\nT-42.50\nPCOFFEE SHOP\n^\n' >"$work/coffee.qif"
printf '!Type:Bank\nD1/16/2024\nT-7.00\nPBESIDE THE PROGRAM\n^\n' >"$work/beside.qif"
# Books beside a second installed copy, made before that folder is closed to the user.
mk install DESTDIR="$work/stage2" PREFIX=/usr
mkdir "$work/stage2/usr/bin/CHKFILES"
: >"$work/stage2/usr/bin/CHKFILES/HOUSE.CKB"
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null || fail "setpriv (util-linux) is needed to test as another user"
  chown -R 65534:65534 "$home" "$xdg" "$work/stage2/usr/bin/CHKFILES"
  as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH=/usr/bin:/bin HOME="$home" "$@"; }
else
  chmod 555 "$prog" "$work/stage2/usr/bin"
  as_user() { env -i PATH=/usr/bin:/bin HOME="$home" "$@"; }
fi

# $XDG_DATA_HOME/tallywick/CHKFILES: import and export find the books there.
as_user mkdir -p "$xdg/tallywick/CHKFILES"
as_user touch "$xdg/tallywick/CHKFILES/HOUSE.CKB"
as_user XDG_DATA_HOME="$xdg" "$prog/tallywick" import HOUSE "$work/coffee.qif" >/dev/null ||
  fail "import from the installed program did not find the XDG data folder"
as_user XDG_DATA_HOME="$xdg" "$prog/tallywick" export HOUSE | grep -q "COFFEE SHOP" ||
  fail "export from the installed program did not read the XDG data folder"
[ -e "$prog/CHKFILES" ] && fail "books were made beside an installed program"

# Without XDG_DATA_HOME (a relative one does not count): ~/.local/share/tallywick/CHKFILES.
as_user mkdir -p "$home/.local/share/tallywick/CHKFILES"
as_user touch "$home/.local/share/tallywick/CHKFILES/HOUSE.CKB"
as_user XDG_DATA_HOME=relative/data "$prog/tallywick" import HOUSE "$work/coffee.qif" >/dev/null ||
  fail "import did not find ~/.local/share/tallywick/CHKFILES"
as_user "$prog/tallywick" export HOUSE | grep -q "COFFEE SHOP" ||
  fail "export did not read ~/.local/share/tallywick/CHKFILES"

# tallywick-upgrade renames in the same folder.
as_user touch "$xdg/tallywick/CHKFILES/CARDFILE.DAT"
printf x | as_user XDG_DATA_HOME="$xdg" "$prog/tallywick-upgrade" >/dev/null
[ -f "$xdg/tallywick/CHKFILES/CREDIT.CRD" ] || fail "upgrade did not work in the XDG data folder"

# A program folder the user writes keeps the books beside the program, as before.
as_user mkdir "$home/mine/CHKFILES"
as_user touch "$home/mine/CHKFILES/HOUSE.CKB"
as_user XDG_DATA_HOME="$xdg" "$home/mine/tallywick" import HOUSE "$work/beside.qif" >/dev/null ||
  fail "import beside a program of the user's own failed"
out=$(as_user XDG_DATA_HOME="$xdg" "$home/mine/tallywick" export HOUSE)
grep -q "BESIDE THE PROGRAM" <<<"$out" && ! grep -q "COFFEE SHOP" <<<"$out" ||
  fail "a program of the user's own did not keep its books beside it: $out"

# But a bin folder holds programs only: one installed into ~/.local/bin uses the data folder.
as_user XDG_DATA_HOME="$xdg" "$home/.local/bin/tallywick" export HOUSE | grep -q "COFFEE SHOP" ||
  fail "a program in ~/.local/bin did not use the XDG data folder"

# A closed folder that already holds CHKFILES keeps the books beside the program too.
out=$(as_user XDG_DATA_HOME="$xdg" "$work/stage2/usr/bin/tallywick" export HOUSE) ||
  fail "the CHKFILES beside an installed program was not used"
grep -q "COFFEE SHOP" <<<"$out" && fail "the XDG books were used over an existing CHKFILES"

# --- make run names the books' folder by the program's own rule: tools/books_folder.sh, which
# it prints, agrees with the folder the program itself reports for each layout.
program_books() {  # the folder a program in $1 reports, with the environment given after it
  local dir=$1
  shift
  local said
  said=$(env -u TALLYWICK_DATA "$@" "$dir/tallywick" export NOSUCH 2>&1) || true
  sed -n 's/^tallywick: the data folder \(.*\) does not exist$/\1/p' <<<"$said"
}
rules="$work/rules"
mkdir -p "$rules/home" "$rules/bin" "$rules/tools" "$rules/kept/bin/CHKFILES" "$rules/via"
ln -s ../tools "$rules/via/bin"  # a bin that is another folder: the program sees "tools"
for d in bin tools kept/bin; do cp "$bin_dir/tallywick" "$rules/$d/"; done
rm -rf "$rules/kept/bin/CHKFILES"/*
for layout in "bin|HOME=$rules/home" "bin|HOME=$rules/home XDG_DATA_HOME=relative/data" \
  "bin|HOME=$rules/home XDG_DATA_HOME=$rules/xdg//" "tools|HOME=$rules/home" \
  "via/bin|HOME=$rules/home" "kept/bin|HOME=$rules/home"; do
  dir=$rules/${layout%%|*}
  read -r -a vars <<<"${layout#*|}"
  expected=$(env -u TALLYWICK_DATA "${vars[@]}" "$src/tools/books_folder.sh" "$dir")
  if [ "${layout%%|*}" = kept/bin ]; then
    # The CHKFILES there exists, so the program reports no missing folder: it is the one.
    [ "$expected" = "$rules/kept/bin/CHKFILES" ] || fail "books_folder for kept/bin: $expected"
    continue
  fi
  actual=$(program_books "$dir" "${vars[@]}")
  [ -n "$actual" ] && [ "$actual" = "$expected" ] ||
    fail "make run would say $expected for ${layout}, the program uses '$actual'"
done
[ "$(TALLYWICK_DATA=/elsewhere/books "$src/tools/books_folder.sh" "$rules/bin")" = /elsewhere/books ] ||
  fail "books_folder ignores TALLYWICK_DATA"

# --- make uninstall removes what install made, never the books.
chmod -R u+w "$work/stage2"
mk uninstall DESTDIR="$work/stage2" PREFIX=/usr
[ "$(files_of "$work/stage2")" = "./usr/bin/CHKFILES/HOUSE.CKB" ] ||
  fail "uninstall left or removed: $(files_of "$work/stage2")"
[ -s "$xdg/tallywick/CHKFILES/HOUSE.CKB" ] || fail "uninstall touched the user's books"
echo "PASS"

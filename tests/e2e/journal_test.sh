#!/usr/bin/env bash
# Journals are evidence, not orders, in a real terminal: a planted journal that names a file
# outside the data folder is not applied; the start names it and says why, and Set aside
# renames it; the command line stops at one with a line on standard error, or sets it aside
# with --force. A journal of the user's own register is applied and told once.
# Usage: journal_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup journal "$1"
data="$work/CHKFILES"
command -v python3 >/dev/null || e2e_skip "python3 is not installed"

# plant JOURNAL NAME BYTES-FILE: a sealed journal of the current format that puts the bytes
# of BYTES-FILE back as the whole of NAME.
plant() {
  python3 - "$@" <<'PY'
import struct, sys
journal, name, old = sys.argv[1], sys.argv[2].encode(), open(sys.argv[3], "rb").read()
M = (1 << 64) - 1
P = 1099511628211
body = struct.pack("<I", 1) + struct.pack("<I", len(name)) + name + struct.pack("<QQQI", 0, 0, len(old), 1)
body += struct.pack("<QI", 0, len(old)) + old
head = b"TWJRNL3\n" + struct.pack("<Q", 8 + 8 + len(body) + 8)
data = head + body
a, b = [1, 2, 3, 4], [0, 0, 0, 0]
whole = len(data) // 32 * 32
for i in range(0, whole, 32):
    for k in range(4):
        a[k] = (a[k] + struct.unpack_from("<Q", data, i + 8 * k)[0]) & M
        b[k] = (b[k] + a[k]) & M
h = len(data)
for k in range(4):
    h = ((((h ^ a[k]) * P) & M) ^ b[k]) * P & M
for c in data[whole:]:
    h = ((h ^ c) * P) & M
open(journal, "wb").write(data + struct.pack("<Q", h))
PY
  chmod 600 "$1"
}

printf 'private' > "$work/outside.txt"
printf 'planted' > "$work/evil.bin"
plant "$data/.tallywick-77.journal" "../outside.txt" "$work/evil.bin"

# Full screen: the journal is named with why, and Set aside renames it.
start_program
keys Enter
wait_for "Journal not applied"
wait_for "outside.txt"
keys M-s
wait_gone "Journal not applied"
[ -e "$data/.tallywick-77.journal.refused" ] || fail "the journal was not set aside"
[ ! -e "$data/.tallywick-77.journal" ] || fail "the journal is still under its name"
[ "$(cat "$work/outside.txt")" = private ] || fail "a file outside the folder was written"
quit_program

# The command line: one line and exit 1; --force sets it aside and goes on.
plant "$data/.tallywick-78.journal" "GONE.CKB" "$work/evil.bin"
: > "$data/HOUSE.CKB"
set +e
"$work/tallywick" --data "$data" export HOUSE > "$work/out" 2> "$work/err"
code=$?
set -e
[ "$code" = 1 ] || fail "export with a held journal exits $code"
[ "$(wc -l < "$work/err")" = 1 ] || fail "not one line: $(cat "$work/err")"
grep -qF "GONE.CKB" "$work/err" || fail "the line does not say why: $(cat "$work/err")"
"$work/tallywick" --data "$data" export HOUSE --force > "$work/out" 2> "$work/err" ||
  fail "export --force: $(cat "$work/err")"
grep -qF "set aside as $data/.tallywick-78.journal.refused" "$work/err" || fail "$(cat "$work/err")"

# The user's own journal is applied, and the start says so once.
printf 'before' > "$work/old.bin"
plant "$data/.tallywick-79.journal" "HOUSE.CKB" "$work/old.bin"
start_program
keys Enter
wait_for "HOUSE.CKB was restored to how it was before an interrupted change"
keys Enter
wait_gone "was restored"
[ "$(cat "$data/HOUSE.CKB")" = before ] || fail "HOUSE.CKB was not restored"
quit_program
echo "PASS: journal"

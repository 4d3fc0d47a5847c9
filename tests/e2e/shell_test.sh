#!/usr/bin/env bash
# The shell in a real terminal: first start (About box, data directory created after the
# warning), then a register opened from a prepared file, Toggle Paid, Delete Record, and
# Alt-X leaving exit status 0 and the terminal as it was.
# Usage: shell_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

source "$(dirname "$0")/lib.sh"
NO_DATA_DIR=1 e2e_setup shell "$1"

# First start: the data directory is missing, announced, then created.
start_program
[ ! -e "$work/CHKFILES" ] || fail "data directory exists before the warning"
keys Enter
wait_for "The program cannot find the"
wait_for "This directory will be created."
keys Enter
wait_gone "This directory will be created."
[ -d "$work/CHKFILES" ] || fail "data directory not created"
quit_program

# A register of two records: a deposit of 100.00 and check 101 of -25.00.
# Record: length byte and 20 description bytes, year, month, day, type, check number
# (16-bit little-endian), amount and balance (6-byte reals), paid flag.
record() {  # description year month day type checknum amount-hex balance-hex
  str20 "$1"; u16 "$2"; u16 "$3"; u16 "$4"; u16 "$5"; u16 "$6"
  printf "$7$8\\x00"
}
{
  record "Opening deposit" 1992 6 1 6 0 '\x87\x00\x00\x00\x00\x48' '\x87\x00\x00\x00\x00\x48'
  record "Grocer" 1992 6 3 1 101 '\x85\x00\x00\x00\x00\xc8' '\x87\x00\x00\x00\x00\x16'
} >"$work/CHKFILES/HOME.CKB"
[ "$(stat -c %s "$work/CHKFILES/HOME.CKB")" = 88 ] || fail "fixture is not two records"

# Second start: open HOME.CKB, toggle paid on the first record, delete it, export it.
start_program
keys Enter
wait_gone "Version 2.0"
keys F2
wait_for "Open Checkbook"
wait_for "HOME.CKB"
keys H O M E . C K B Enter
wait_for "|    |DPOSIT| 6/ 1/1992|Opening deposit     | \$   100.00| \$   100.00"
wait_for "| 101|CHECK | 6/ 3/1992|Grocer              | \$   -25.00| \$    75.00"
# Opened at the newest record; Home goes to the first.
keys Home
keys M-Space
wait_for "| \$   100.00 Paid"
keys M-b
wait_for "Delete Record"
keys d
wait_for "Are you sure you want to delete"
wait_for "record # 0"
keys y
wait_gone "Opening deposit"
wait_for "| 101|CHECK | 6/ 3/1992|Grocer              | \$   -25.00| \$   -25.00"
# While the screens hold the register, an export reads it as the last change left it.
exported=$("$work/tallywick" --data "$work/CHKFILES" export HOME) ||
  fail "export while the screens run: $exported"
[ "$exported" = "$(printf 'date,number,type,description,amount,balance,paid\r\n1992-06-03,101,CHECK,Grocer,-25.00,-25.00,no\r')" ] ||
  fail "export while the screens run wrote: $exported"
quit_program

[ "$(stat -c %s "$work/CHKFILES/HOME.CKB")" = 44 ] || fail "record not deleted from the file"
[ "$(head -c 7 "$work/CHKFILES/HOME.CKB" | tail -c 6)" = Grocer ] || fail "wrong record kept"
echo "PASS: shell end to end"

#!/usr/bin/env bash
# Find in a full register, in a real terminal: 32,767 checks, one of them far down the file
# is found with Ctrl-F and highlighted in the middle of the view; Shift-F4 finds it again
# after going on from the first record (with a note); F4 opens Find too; Ctrl-G goes to a
# date.
# Usage: find_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup find "$1"
data="$work/CHKFILES"

# Record i: "Payee i", dated (1990 + i/4000)/(1 + i%12)/(1 + i%28), check number i%10000,
# amounts 0; record 30000 is the one to find.
perl -e 'for my $i (0 .. 32766) {
  my $d = $i == 30000 ? "Needle in haystack" : "Payee $i";
  print pack("C a20 v5 x12 C", length $d, $d, 1990 + int($i / 4000), 1 + $i % 12, 1 + $i % 28, 1,
             $i % 10000, 0);
}' >"$data/BIG.CKB"
size_is "$data/BIG.CKB" $((32767 * 44))

# The view's middle row (screen row 13 of 25) holds the highlighted record.
middle() { screen | sed -n 13p; }
wait_middle() {
  for _ in $(seq 100); do
    middle | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the highlighted line is not: $1"
}
needle="|    |CHECK | 1/13/1997|Needle in haystack  |"

start_program
keys Enter
wait_gone "Version 2.0"
keys F2
wait_for "Open Checkbook"
type_text BIG.CKB
keys Enter
# A register opens at its newest record; the search begins at the first.
keys Home
wait_for "Payee 1 "

keys C-f
wait_for "Description"
type_text needle
keys Enter
wait_gone "Description"
wait_middle "$needle"

# The only match: Find Next goes on from the first record and comes back to it.
keys S-F4
wait_for "Reached the end of the register"
keys Enter
wait_gone "Reached the end of the register"
wait_middle "$needle"

# F4 opens Find with the last search; one that matches nothing leaves the highlight.
keys F4
wait_for "Description"
keys C-y
type_text "no such payee"
keys Enter
wait_for "No matching record found."
keys Enter
wait_gone "No matching record found."
wait_middle "$needle"

# Go to Date: records 0 to 3999 are of 1990, so the first on or after 1/1/1991 is 4000.
keys C-g
wait_for "Go to Date"
type_text 1/1/1991
keys Enter
wait_gone "Go to Date"
wait_middle "|4000|CHECK | 5/25/1991|Payee 4000          |"

quit_program
size_is "$data/BIG.CKB" $((32767 * 44))
echo "PASS: find end to end"

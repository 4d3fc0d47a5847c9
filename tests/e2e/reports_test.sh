#!/usr/bin/env bash
# The three reports in a real terminal: a checkbook report for a typed range, the card
# transaction report for every date, and the card listing; after each, LPT1.TXT in the data
# directory must hold exactly the printouts so far.
# Usage: reports_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup reports "$1"
fixtures="$(cd "$(dirname "$0")/../fixtures/reports/e2e" && pwd)"
cp "$fixtures/HOME.CKB" "$fixtures/CREDIT.CRD" "$fixtures/CARDTRAN.CRD" "$work/CHKFILES/"
printer="$work/CHKFILES/LPT1.TXT"

# A golden printout with its file-name line centred on 80 columns, as the heading does.
expected_part() {  # golden register-path
  local name="$2" pad
  pad=$((40 - ${#name} / 2))
  ((pad < 0)) && pad=0
  awk -v line="$(printf '%*s' "$pad" '')$name" \
    '{ if ($0 == "{{FILE}}\r") print line "\r"; else print }' "$fixtures/$1"
}
expected="$work/expected.txt"
: >"$expected"
# Waits until the printer file is as long as expected, then compares byte for byte.
check_printout() {
  local want
  want=$(stat -c %s "$expected")
  for _ in $(seq 100); do
    [ -f "$printer" ] && [ "$(stat -c %s "$printer")" -ge "$want" ] && break
    sleep 0.1
  done
  cmp "$expected" "$printer" || {
    diff <(cat -A "$expected") <(cat -A "$printer") | head -20
    fail "LPT1.TXT differs after $1"
  }
}

start_program
keys Enter
wait_gone "tallywick Personal Bookkeeping"

# Checkbook report for 2/1/92 .. 2/31/92: the record of 2/30 is in it.
keys F2
wait_for "HOME.CKB"
type_text "HOME.CKB"
keys Enter
wait_for "Spoiled"
keys M-b
wait_for "Print"
keys p
wait_for "Select Date Range"
for t in 2 1 92 2 31; do type_text "$t"; keys Tab; done
type_text 92
keys Enter
wait_for "Is Printer Ready?"
keys y
wait_gone "Is Printer Ready?"
wait_gone "Printer Busy"
expected_part checkbook_feb92.txt "$work/CHKFILES/HOME.CKB" >>"$expected"
check_printout "the checkbook report"

# Answering No prints nothing.
keys M-b
wait_for "Print"
keys p
wait_for "Select Date Range"
keys Escape
wait_for "Is Printer Ready?"
keys n
wait_gone "Is Printer Ready?"
check_printout "a report answered No"

# Card transaction report, every date (the dialog left empty).
keys F3
wait_for "Groceries"
keys M-c
wait_for "Print"
keys p
wait_for "Select Date Range"
keys Enter
wait_for "Is Printer Ready?"
keys y
wait_gone "Is Printer Ready?"
wait_gone "Printer Busy"
expected_part card_trans_all.txt "$work/CHKFILES/CARDTRAN.CRD" >>"$expected"
check_printout "the card transaction report"

# Card listing from the card dialog.
keys F9
wait_for "Card Add/Edit"
keys M-p
wait_for "Is Printer Ready?"
keys y
wait_gone "Is Printer Ready?"
wait_gone "Printer Busy"
cat "$fixtures/card_listing.txt" >>"$expected"
check_printout "the card listing"
keys Escape
wait_gone "Card Add/Edit"

quit_program
echo "PASS: reports end to end"

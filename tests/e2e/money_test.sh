#!/usr/bin/env bash
# The Money menu in a real terminal: a rule typed in Categories, a record's own category set
# with Ctrl-T, the category column of a zoomed register, the spending window, and the report
# of the command line while the screens hold the register.
# Usage: money_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup money "$1"
fixtures="$(cd "$(dirname "$0")/../fixtures/reports/e2e" && pwd)"
cp "$fixtures/HOME.CKB" "$work/CHKFILES/"

start_program
# A terminal wider than the register line: the category column has room.
tm resize-window -t tw -x 110 -y 25
keys Enter
wait_gone "Version 2.0"
keys M-m
wait_for "Set Category"
keys c
wait_for "Categories"
keys M-a
wait_for "Rule"
type_text "Home:Rent"
keys Tab
type_text "rent"
keys Enter
wait_for "Home:Rent"
keys Escape
wait_gone "Close"
keys F2
wait_for "Open Checkbook"
type_text "HOME"
keys Enter
wait_for "Checkbook  $work/CHKFILES/HOME.CKB"
keys F5
wait_for "Home:Rent"
# The newest record, Later, gets a category of its own.
keys C-t
wait_for "Set Category"
type_text "Cash"
keys Enter
wait_gone "Set Category"
screen | grep "Later" | grep -q "Cash" || fail "the own category is not shown beside its record"
[ -s "$work/CHKFILES/HOME.CKB.CAT" ] || fail "no own-category file"
keys M-m
wait_for "Spending by Category"
keys s
wait_for "register only"
keys n
wait_for "Uncategorized"
screen | grep -q "Rent" || fail "no Rent row in the spending window"
# While the screens hold the register, the report reads it whole, its own categories too.
report=$("$work/tallywick" --data "$work/CHKFILES" report categories --format csv 2>&1) ||
  fail "report while the screens run: $report"
printf '%s\n' "$report" | grep -q "^Expense,Home:Rent," || fail "report without Home:Rent: $report"
printf '%s\n' "$report" | grep -q ",Cash," || fail "report without the own category: $report"
quit_program
grep -q "Home:Rent	rent" "$work/CHKFILES/CATRULES.LST" || fail "the rule was not written"
echo "PASS: money end to end"

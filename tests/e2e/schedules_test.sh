#!/usr/bin/env bash
# Scheduled transactions in a real terminal: a monthly check added in Money > Scheduled
# Transactions, listed by `tallywick schedule list`, offered at the next start and entered,
# and the balance ahead from `tallywick upcoming`, below zero.
# Usage: schedules_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup schedules "$1"
start_program
new_checkbook HOME

# A check of 100.00 each month from today, number 7.
keys M-m
wait_for "Scheduled Transactions..."
type_text h
wait_for "How often"
keys M-a
wait_for "Register"
keys Enter
wait_for "Add Schedule"
keys Tab; type_text HOME; keys Tab; type_text RENT; keys Tab; type_text 100; keys Tab
type_text 7
keys Enter
wait_for "HOME.CKB   RENT             -100.00 monthly on day $(date +%-d)"
keys Enter
wait_gone "How often"
quit_program
[ -f "$work/CHKFILES/.tallywick.schedules" ] || fail "no schedules file"
[ "$(stat -c %a "$work/CHKFILES/.tallywick.schedules")" = 600 ] || fail "schedules not 0600"

list=$("$work/tallywick" --data "$work/CHKFILES" schedule list)
echo "$list" | grep -q "HOME.CKB .*CHECK .*RENT .*-100.00  monthly on day" ||
  fail "schedule list: $list"

# The next start offers it; Enter enters the highlighted entry, OK the choice.
start_program
keys Enter
wait_for "Due Transactions"
wait_for "RENT                    -100.00   Later"
type_text e
wait_for "RENT                    -100.00   Enter"
keys Enter
wait_gone "Due Transactions"
quit_program
size_is "$work/CHKFILES/HOME.CKB" 44

ahead=$("$work/tallywick" --data "$work/CHKFILES" upcoming --days 40)
echo "$ahead" | grep -q "HOME.CKB        RENT                    -100.00     -200.00  !" ||
  fail "upcoming: $ahead"
echo "$ahead" | grep -q "below zero" || fail "no mark below zero: $ahead"
echo "PASS"

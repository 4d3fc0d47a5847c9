#!/usr/bin/env bash
# A printer that does not take the report never freezes the screen: a reader that holds the
# FIFO LPT1.TXT open but reads nothing, and a print command that sleeps. The wait shows its
# progress on the status line, Esc gives the report up within a second, and the program goes
# on. A print command that fails says its status and the last line of its errors.
# Usage: printer_wait_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup printwait "$1"
fixtures="$(cd "$(dirname "$0")/../fixtures/reports/e2e" && pwd)"
# 1800 records: a report far larger than a pipe holds.
for _ in $(seq 200); do cat "$fixtures/HOME.CKB"; done >"$work/CHKFILES/HOME.CKB"
mkfifo "$work/CHKFILES/LPT1.TXT"
holder=
stop_holder() {
  [ -z "$holder" ] || kill "$holder" 2>/dev/null || true
  e2e_cleanup
}
trap stop_holder EXIT

# Starts tallywick with TALLYWICK_PRINTER set to $1 (none when empty) and opens HOME.CKB.
start_with_printer() {
  local printer=""
  [ -z "$1" ] || printer="TALLYWICK_PRINTER='$1' "
  keys "clear; cd $work && TERM=xterm-256color $printer./tallywick; echo EXIT=\$?" Enter
  wait_for "Version 2.0"
  keys Enter
  wait_gone "Version 2.0"
  keys F2
  wait_for "HOME.CKB"
  type_text "HOME.CKB"
  keys Enter
  wait_for "Spoiled"
}
# The checkbook report of every record.
print_checkbook() {
  keys M-b
  wait_for "Print"
  keys p
  wait_for "Select Date Range"
  for t in 1 1 1900 12 31; do
    type_text "$t"
    keys Tab
  done
  type_text 2099
  keys Enter
  wait_for "Is Printer Ready?"
  keys y
}
# Sends key $1; within a second $2 must have left the screen.
answered_within_a_second() {
  keys "$1"
  for _ in $(seq 10); do
    screen | grep -qF -- "$2" || return 0
    sleep 0.1
  done
  fail "no answer within a second to $1"
}
# The program goes on after the report: F1 shows the help notice, Enter closes it.
still_alive() {
  keys F1
  wait_for "Online Help"
  keys Enter
  wait_gone "Online Help"
}

# A reader that holds the FIFO open and never reads.
sleep 600 <>"$work/CHKFILES/LPT1.TXT" &
holder=$!
start_with_printer ""
print_checkbook
wait_for "KB sent"
screen | grep -qF "Printer Busy" || fail "the notice is gone while the report waits"
answered_within_a_second Escape "Printer Busy"
screen | grep -qF "KB sent" && fail "the progress stays after Esc"
still_alive
quit_program

start_with_printer "sleep 15"
print_checkbook
wait_for "KB sent"
answered_within_a_second Escape "Printer Busy"
still_alive
quit_program

# A command that fails: Cancel at the prompt ends the program with the run-time error.
start_with_printer "echo first >&2; echo lp: the printer is gone >&2; exit 3"
print_checkbook
wait_for "status 3: lp: the printer is gone"
keys c
wait_for "EXIT=160"
echo "PASS: printer waits never freeze the screen"

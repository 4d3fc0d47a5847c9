#!/usr/bin/env bash
# Printing to what users print to: LPT1.TXT a FIFO that a spooler reads (first without a
# reader: the program asks instead of hanging), and a print command named by
# TALLYWICK_PRINTER, which gets the report on its standard input.
# Usage: printer_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup printer "$1"
fixtures="$(cd "$(dirname "$0")/../fixtures/reports/e2e" && pwd)"
cp "$fixtures/CREDIT.CRD" "$work/CHKFILES/"
mkfifo "$work/CHKFILES/LPT1.TXT"

print_listing() {
  keys F9
  wait_for "Card Add/Edit"
  keys M-p
  wait_for "Is Printer Ready?"
  keys y
}
# Waits until FILE has as many bytes as the golden listing, then compares them.
check_listing() {
  local want
  want=$(stat -c %s "$fixtures/card_listing.txt")
  for _ in $(seq 100); do
    [ -f "$1" ] && [ "$(stat -c %s "$1")" -ge "$want" ] && break
    sleep 0.1
  done
  cmp "$fixtures/card_listing.txt" "$1" || fail "$1 is not the card listing"
}

start_program
keys Enter
wait_gone "Version 2.0"
print_listing
wait_for "Nothing is reading LPT1.TXT (a FIFO): start the printer program"
cat "$work/CHKFILES/LPT1.TXT" >"$work/printed.txt" &
reader=$!
sleep 0.3
keys r
wait_gone "Printer Busy"
check_listing "$work/printed.txt"
keys Escape
wait_gone "Card Add/Edit"
quit_program
wait "$reader"

rm "$work/CHKFILES/LPT1.TXT"
keys "clear; cd $work && TERM=xterm-256color TALLYWICK_PRINTER='cat > $work/sent.txt' ./tallywick; echo EXIT=\$?" Enter
wait_for "Version 2.0"
keys Enter
wait_gone "Version 2.0"
print_listing
wait_gone "Printer Busy"
check_listing "$work/sent.txt"
keys Escape
wait_gone "Card Add/Edit"
quit_program
[ ! -e "$work/CHKFILES/LPT1.TXT" ] || fail "LPT1.TXT written although a command prints"
echo "PASS: printer end to end"

#!/usr/bin/env bash
# The three reports in a real terminal: a checkbook report for a typed range, the card
# transaction report for every date, and the card listing; after each, LPT1.TXT in the data
# directory must hold exactly the printouts so far.
# Usage: reports_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

if ! command -v tmux >/dev/null; then
  echo "SKIP: tmux is not installed"
  exit 0
fi
bin="${1:?folder of the tallywick binary}/tallywick"
[ -x "$bin" ] || { echo "FAIL: no program at $bin"; exit 1; }
fixtures="$(cd "$(dirname "$0")/../fixtures/reports/e2e" && pwd)"

work=$(mktemp -d /tmp/tallywick-reports-XXXXXX)
sock="tw-reports-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$bin" "$work/"
mkdir "$work/CHKFILES"
cp "$fixtures/HOME.CKB" "$fixtures/CREDIT.CRD" "$fixtures/CARDTRAN.CRD" "$work/CHKFILES/"
printer="$work/CHKFILES/LPT1.TXT"

tm() { tmux -L "$sock" "$@"; }
screen() { tm capture-pane -p -t tw; }
fail() {
  echo "FAIL: $*"
  echo "---- screen ----"
  screen || true
  exit 1
}
wait_for() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "timed out waiting for: $1"
}
wait_gone() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "still on screen: $1"
}
keys() { tm send-keys -t tw "$@"; }
type_text() { tm send-keys -t tw -l "$1"; }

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

tm new-session -d -s tw -x 80 -y 25 "env -i PATH=/usr/bin:/bin HOME=$work TERM=xterm-256color PS1='$ ' bash --norc --noprofile"
sleep 0.2
keys "clear; cd $work && TERM=xterm-256color ./tallywick; echo EXIT=\$?" Enter
wait_for "tallywick Personal Bookkeeping"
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

keys M-x
wait_for "EXIT=0"
echo "PASS"

#!/usr/bin/env bash
# Credit cards in a real terminal: two cards added, a new transaction file, a purchase and a
# payment, a card's limit raised, a card deleted, Alt-X with exit status 0.
# Usage: cards_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

if ! command -v tmux >/dev/null; then
  echo "SKIP: tmux is not installed"
  exit 0
fi
bin="${1:?folder of the tallywick binary}/tallywick"
[ -x "$bin" ] || { echo "FAIL: no program at $bin"; exit 1; }

work=$(mktemp -d /tmp/tallywick-cards-XXXXXX)
sock="tw-cards-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$bin" "$work/"
mkdir "$work/CHKFILES"

tm() { tmux -L "$sock" "$@"; }
screen() { tm capture-pane -p -t tw; }
fail() {
  echo "FAIL: $*"
  echo "---- screen ----"
  screen || true
  exit 1
}
# Waits up to 10 s for a text to appear on the screen.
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

tm new-session -d -s tw -x 80 -y 25 "env -i PATH=/usr/bin:/bin HOME=$work TERM=xterm-256color PS1='$ ' bash --norc --noprofile"
sleep 0.2
keys "clear; cd $work && TERM=xterm-256color ./tallywick; echo EXIT=\$?" Enter
wait_for "tallywick Personal Bookkeeping"
keys Enter
wait_gone "tallywick Personal Bookkeeping"

# Two cards: one with a limit, one without.
keys F9
wait_for "Card Add/Edit"
add_card() {  # bank description limit
  keys M-a
  wait_for "Add Card"
  type_text "$1"; keys Tab; type_text "$2"; keys Tab
  [ -n "$3" ] && type_text "$3"
  keys Enter
  wait_gone "Add Card"
}
add_card "First Bank" "Gold" "1000"
wait_for "First Bank           Gold                 \$1000.00"
add_card "Mall" "Store" ""
wait_for "Mall                 Store                  NONE"
keys Enter
wait_gone "Card Add/Edit"

# A new transaction file, after the question.
keys C-F3
wait_for "Are you sure you want to create a new Transaction File?"
keys M-y
wait_for "Credit Card  $work/CHKFILES/CARDTRAN.CRD"

# A purchase of 25.00 on card 0, a payment of 100.00 on card 1.
add_trans() {  # downs-to-type amount description downs-to-card
  keys F8
  wait_for "Add Transaction"
  for _ in $(seq "$1"); do keys Down; done
  keys M-u; type_text "$2"; keys M-r; type_text "$3"; keys Enter
  wait_for "Card Add/Edit"
  for _ in $(seq "$4"); do keys Down; done
  keys Enter
  wait_gone "Card Add/Edit"
}
add_trans 1 25 Groceries 0
wait_for "First Bank  0|PURCH |"
wait_for "|Groceries           | \$   -25.00| \$   975.00"
add_trans 2 100 Refund 1
wait_for "Mall        1|PAYMNT|"
wait_for "|Refund              | \$  -100.00| \$  -100.00"

# Card 0's limit raised to 2000: its available credit follows.
keys F9
wait_for "Card Add/Edit"
keys M-e
wait_for "Edit Card"
keys Tab Tab
type_text "2000"
keys Enter
wait_for "First Bank           Gold                 \$2000.00"
keys Enter
wait_gone "Card Add/Edit"
wait_for "|Groceries           | \$   -25.00| \$  1975.00"

# Card 0 deleted: its purchase is marked, the Mall card becomes card 0.
keys F9
wait_for "Card Add/Edit"
keys M-d
wait_for "Are you sure you want to delete record # 0"
keys M-y
wait_gone "First Bank           Gold"
keys Enter
wait_gone "Card Add/Edit"
wait_for "Mall        0|PAYMNT|"
wait_for "DELETED      |PURCH |"

keys M-x
wait_for "EXIT="
screen | grep -qx "EXIT=0" || fail "exit status is not 0"
[ "$(tm display -p -t tw '#{alternate_on}')" = 0 ] || fail "alternate screen still on"

[ "$(stat -c %s "$work/CHKFILES/CREDIT.CRD")" = 48 ] || fail "card file is not one card"
[ "$(stat -c %s "$work/CHKFILES/CARDTRAN.CRD")" = 86 ] || fail "transaction file is not two records"
echo "PASS: cards end to end"

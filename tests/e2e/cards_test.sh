#!/usr/bin/env bash
# Credit cards in a real terminal: two cards added, a new transaction file, a purchase and a
# payment, a card's limit raised, a card deleted, Alt-X with exit status 0.
# Usage: cards_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup cards "$1"
start_program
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
wait_for "Mall                 Store                 NONE"
keys Enter
wait_gone "Card Add/Edit"

# A new transaction file, after the question.
keys C-F3
wait_for "Are you sure you want to create a"
wait_for "new Transaction File?"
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
wait_for "Are you sure you want to delete"
wait_for "record # 0"
keys M-y
wait_gone "First Bank           Gold"
keys Enter
wait_gone "Card Add/Edit"
wait_for "Mall        0|PAYMNT|"
wait_for "DELETED      |PURCH |"

quit_program

[ "$(stat -c %s "$work/CHKFILES/CREDIT.CRD")" = 48 ] || fail "card file is not one card"
[ "$(stat -c %s "$work/CHKFILES/CARDTRAN.CRD")" = 86 ] || fail "transaction file is not two records"
echo "PASS: cards end to end"

#!/usr/bin/env bash
# Check entry and balancing in a real terminal: a deposit, an ATM withdrawal with its fee,
# a card payment booked on a prepared card, Toggle Paid, Balance with an adjustment, and
# Alt-X leaving exit status 0.
# Usage: checkbook_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup checkbook "$1"
data="$work/CHKFILES"

# One card: "Visa Gold" issued by "First Bank" with a limit of 1500.00 (a 6-byte real).
{ str20 "Visa Gold"; str20 "First Bank"; printf '\x8b\x00\x00\x00\x80\x3b'; } >"$data/CREDIT.CRD"
# One purchase on it: -300.00, leaving 1200.00 of credit.
{
  str20 "TV"; u16 1992; u16 5; u16 2; u16 0; u16 1
  printf '\x89\x00\x00\x00\x00\x96\x8b\x00\x00\x00\x00\x16'
} >"$data/CARDTRAN.CRD"
: >"$data/HOME.CKB"
size_is "$data/CREDIT.CRD" 48
size_is "$data/CARDTRAN.CRD" 43

today=$(date +%m/%d/%Y | awk -F/ '{ printf "%2d/%2d/%4d", $1, $2, $3 }')
line() {  # type description amount balance: the register line from the type on
  printf '|%s|%s|%-20s| $%9s| $%9s' "$1" "$today" "$2" "$3" "$4"
}
balance_against() {  # statement: Checkbook > Balance with that statement balance
  keys M-b
  wait_for "Balance"
  keys b
  wait_for "Balance From Statement"
  type_text "$1"
  keys Enter
}

start_program
keys Enter
wait_gone "Version 2.0"
keys F2
wait_for "Open Checkbook"
type_text HOME.CKB
keys Enter
wait_for "Checkbook"

# A deposit of 100: the type is the last radio button, Tab leads to number, then amount.
keys F7
wait_for "Add Check"
keys Down Down Down Down Down Down Tab Tab
type_text 100
keys Tab Tab Tab Tab
type_text Salary
keys Enter
wait_gone "Add Check"
wait_for "$(line DPOSIT Salary 100.00 100.00)"

# An ATM withdrawal of 40 with a fee of 1.50.
keys F7
wait_for "Add Check"
keys Down Down Down Tab Tab
type_text 40
keys Tab Tab Tab Tab
type_text Cash
keys Enter
wait_for "ATM Service Ch"  # the frame cuts the title to its room
type_text 1.50
keys Enter
wait_gone "ATM Service Ch"
wait_for "$(line "ATM WD" Cash -40.00 60.00)"
wait_for "$(line "ATM WD" "ATM SERVICE CHARGE" -1.50 58.50)"

# Check 201 pays 50 on the card: the check is renamed after the card.
keys F7
wait_for "Add Check"
keys Down Down Tab
type_text 201
keys Tab
type_text 50
keys Enter
wait_for "Card Add/Edit"
wait_for "First Bank"
keys Enter
wait_gone "Card Add/Edit"
wait_for "$(line CCPYMT "First BankVisa Gold" -50.00 8.50)"
size_is "$data/CARDTRAN.CRD" 86
# The payment follows the purchase: "PAYMENT", card 0, +50.00 and 1250.00 of credit.
payment=$(tail -c 43 "$data/CARDTRAN.CRD" | od -An -tx1 | tr -d ' \n')
[ "${payment:0:16}" = 075041594d454e54 ] || fail "second card transaction is not PAYMENT: $payment"
[ "${payment:54:4}${payment:58:4}" = 00000200 ] || fail "payment not on card 0 as type 2: $payment"
[ "${payment:62:12}" = 860000000048 ] || fail "payment amount is not +50.00: $payment"

# The deposit cleared: mark it paid, then balance against a statement of 90.00.
keys M-Space
wait_for "| \$   100.00 Paid"
balance_against 90
wait_for "Checkbook Balance is off by"
wait_for "\$    -10.00"
keys y
wait_gone "Checkbook Balance is off by"
wait_for "$(line "OTHER " "CHECKBOOK ERROR" -10.00 -1.50) Paid"

# The same statement now agrees.
balance_against 90
wait_for "CheckBook Balanced with no errors!"
keys Enter
wait_gone "CheckBook Balanced with no errors!"

quit_program
size_is "$data/HOME.CKB" $((5 * 44))
echo "PASS: checkbook end to end"

#!/usr/bin/env bash
# The graph window in a real terminal: Window > Graph on a checkbook draws its bars and labels
# in UTF-8 block characters, and a 32,767-record register gets its graph too.
# Usage: graph_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup graph "$1"
fixtures="$(cd "$(dirname "$0")/../fixtures/reports/e2e" && pwd)"
cp "$fixtures/HOME.CKB" "$work/CHKFILES/"
# The full register: HOME.CKB's nine records over and over, 32,767 of them (fed by a process
# substitution: a writer cut off by head must not fail the test under pipefail).
head -c $((32767 * 44)) < <(for _ in $(seq 3641); do cat "$fixtures/HOME.CKB"; done) >"$work/CHKFILES/BIG.CKB"
size_is "$work/CHKFILES/BIG.CKB" $((32767 * 44))

open_graph() {  # NAME
  keys F2
  wait_for "Open Checkbook"
  type_text "$1"
  keys Enter
  wait_for "Checkbook  $work/CHKFILES/$1.CKB"
  keys M-w
  wait_for "Graph"
  keys g
  wait_for "Graph  $work/CHKFILES/$1.CKB"
}

start_program
keys Enter
wait_gone "Version 2.0"
open_graph HOME
# December 1991 to January 1993: all 14 months fit; the first one's year gives way to the
# January right after it.
wait_for "█ Balance  ▓ In  ░ Out"
wait_for "│║        Dec Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec Jan "
wait_for "│║            1992                                            1993 "
screen | grep -q "│███" || fail "no bars drawn"
open_graph BIG
wait_for "█ Balance  ▓ In  ░ Out"
screen | grep -q "│███" || fail "no bars drawn for the full register"
quit_program
echo "PASS: graph end to end"

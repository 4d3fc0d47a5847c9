#!/usr/bin/env bash
# The terminal resized under the program: at 60 x 20 the focused window is moved and shrunk
# inside the screen (its frame whole), and back at 80 x 25 it has its own bounds again.
# Usage: resize_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup resize "$1"

start_program
new_checkbook HOME

# The window's top row: its left and right corners at the screen's edges.
top_row_is_whole() {  # width
  for _ in $(seq 50); do
    local row
    row=$(screen | sed -n 2p)
    [ "${row:0:1}" = "╔" ] && [ "${#row}" = "$1" ] && [ "${row: -1}" = "╗" ] && return 0
    sleep 0.1
  done
  fail "the window's top row is not whole at width $1: $(screen | sed -n 2p)"
}
top_row_is_whole 80

tm resize-window -t tw -x 60 -y 20
top_row_is_whole 60
screen | sed -n 19p | grep -q "┘$" || fail "the window's bottom is off the screen"
screen | sed -n 20p | grep -qF "F1 Help" || fail "no status line at the bottom"

tm resize-window -t tw -x 80 -y 25
top_row_is_whole 80
screen | sed -n 24p | grep -q "┘$" || fail "the window did not get its height back"

quit_program
echo "PASS: resize end to end"

#!/usr/bin/env bash
# The terminal at start: a terminal that cannot place the cursor is refused with a message
# and status 1, and standard error closed at start is /dev/null while the program runs.
# Usage: terminal_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup terminal "$1"

keys "clear; cd $work && TERM=dumb ./tallywick; echo EXIT=\$?" Enter
wait_exit
screen | grep -qF "cannot address the cursor: dumb" || fail "no message for TERM=dumb"
screen | grep -qx "EXIT=1" || fail "TERM=dumb does not end with status 1"
screen | grep -qF "Personal Bookkeeping" && fail "the program ran on a dumb terminal"

# Started with standard error closed: descriptor 2 is /dev/null, never one of its own files.
keys "clear; cd $work && TERM=xterm-256color ./tallywick 2>&-; echo EXIT=\$?" Enter
wait_for "Version 2.0"
shell_pid=$(tm display -p -t tw '#{pane_pid}')
pid=$(pgrep -P "$shell_pid" -x tallywick) || fail "program not found"
[ "$(readlink "/proc/$pid/fd/2")" = /dev/null ] || fail "fd 2 is $(readlink "/proc/$pid/fd/2")"
keys Enter
wait_gone "Version 2.0"
quit_program
echo "PASS: terminal end to end"

#!/usr/bin/env bash
# Ctrl-Z in a real terminal under a shell with job control: the shell gets the terminal back
# as it was (main screen, cursor shown) and says the job stopped; fg brings the same screen
# back, and the program goes on answering keys.
# Usage: suspend_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup suspend "$1"

# Started alone, not in a list: the shell then waits for it again after fg.
keys "clear; cd $work && TERM=xterm-256color ./tallywick" Enter
wait_for "Version 2.0"
new_checkbook HOME
wait_for "Checkbook  $work/CHKFILES/HOME.CKB"

keys C-z
wait_for "Stopped"
[ "$(tm display -p -t tw '#{alternate_on}')" = 0 ] || fail "alternate screen still on while stopped"
[ "$(tm display -p -t tw '#{cursor_flag}')" = 1 ] || fail "cursor left hidden while stopped"
screen | grep -q '^\$ *$' || fail "no shell prompt after the stop"
screen | grep -qF "F1 Help" && fail "the program's screen is still shown"

keys "fg" Enter
wait_for "Checkbook  $work/CHKFILES/HOME.CKB"
wait_for "F1 Help"
[ "$(tm display -p -t tw '#{alternate_on}')" = 1 ] || fail "the program's screen is not back"
# Still answering: F7 opens Add Check in the register that was open.
keys F7
wait_for "Add Check"
keys Escape
wait_gone "Add Check"

keys M-x
wait_gone "F1 Help"
keys "echo EXIT=\$?" Enter
wait_exit
screen | grep -qx "EXIT=0" || fail "exit status is not 0"
echo "PASS: suspend end to end"

#!/usr/bin/env bash
# A register in a folder with a CJK name, in a UTF-8 terminal: the folder's characters show
# as themselves, two cells each, in the file dialog and in the window title.
# Usage: wide_path_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

# tmux and its captures in UTF-8, as a user's terminal in a UTF-8 locale.
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib.sh"
e2e_setup wide "$1"

folder="家計簿"
mkdir "$work/CHKFILES/$folder"
: >"$work/CHKFILES/$folder/HOUSE.CKB"

start_program
keys Enter
wait_gone "Version 2.0"
keys F2
wait_for "Open Checkbook"
# The folder's name cannot be typed (typed text is CP437): it is chosen in the list.
type_text "$work/CHKFILES/"
keys Enter
wait_for "../"
keys Down Enter
wait_for "/$folder/*.CKB"
keys BTab
type_text HOUSE.CKB
keys Enter
wait_for "/$folder/HOUSE.CKB"

# Two cells each: the title row holds 80 cells, in three characters fewer (tmux captures a
# wide character once).
row=$(screen | grep -F "/$folder/HOUSE.CKB")
[ "$(printf '%s' "$row" | wc -L)" = 80 ] || fail "the title row is not 80 cells wide: $row"
[ "${#row}" = 77 ] || fail "the title row holds ${#row} characters, not 77: $row"
quit_program
echo "PASS: wide path end to end"

#!/usr/bin/env bash
# The shell in a real terminal: first start (About box, data directory created after the
# warning), then a register opened from a prepared file, Toggle Paid, Delete Record, and
# Alt-X leaving exit status 0 and the terminal as it was.
# Usage: shell_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

if ! command -v tmux >/dev/null; then
  echo "SKIP: tmux is not installed"
  exit 0
fi
bin="${1:?folder of the tallywick binary}/tallywick"
[ -x "$bin" ] || { echo "FAIL: no program at $bin"; exit 1; }

work=$(mktemp -d /tmp/tallywick-e2e-XXXXXX)
sock="tw-e2e-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$bin" "$work/"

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
# Starts the program in a plain shell inside the pane, so its end shows the prompt again.
start() {
  keys "clear; cd $work && TERM=xterm-256color ./tallywick; echo EXIT=\$?" Enter
  wait_for "tallywick Personal Bookkeeping"
  wait_for "Version 2.0"
}
# Quits with Alt-X and checks the exit status and the restored terminal.
quit() {
  keys M-x
  wait_for "EXIT="
  screen | grep -qx "EXIT=0" || fail "exit status is not 0"
  [ "$(tm display -p -t tw '#{alternate_on}')" = 0 ] || fail "alternate screen still on"
  [ "$(tm display -p -t tw '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
}

tm new-session -d -s tw -x 80 -y 25 "env -i PATH=/usr/bin:/bin HOME=$work TERM=xterm-256color PS1='$ ' bash --norc --noprofile"
sleep 0.2

# First start: the data directory is missing, announced, then created.
start
[ ! -e "$work/CHKFILES" ] || fail "data directory exists before the warning"
keys Enter
wait_for "The program cannot find the directory:"
wait_for "This directory will be created."
keys Enter
wait_gone "This directory will be created."
[ -d "$work/CHKFILES" ] || fail "data directory not created"
quit

# A register of two records: a deposit of 100.00 and check 101 of -25.00.
# Record: length byte and 20 description bytes, year, month, day, type, check number
# (16-bit little-endian), amount and balance (6-byte reals), paid flag.
record() {  # description year month day type checknum amount-hex balance-hex
  local d=$1 pad
  printf "\\x$(printf %02x ${#d})%s" "$d"
  pad=$((20 - ${#d}))
  head -c "$pad" /dev/zero
  for v in "$2" "$3" "$4" "$5" "$6"; do
    printf "\\x$(printf %02x $((v & 255)))\\x$(printf %02x $((v >> 8 & 255)))"
  done
  printf "$7$8\\x00"
}
{
  record "Opening deposit" 1992 6 1 6 0 '\x87\x00\x00\x00\x00\x48' '\x87\x00\x00\x00\x00\x48'
  record "Grocer" 1992 6 3 1 101 '\x85\x00\x00\x00\x00\xc8' '\x87\x00\x00\x00\x00\x16'
} >"$work/CHKFILES/HOME.CKB"
[ "$(stat -c %s "$work/CHKFILES/HOME.CKB")" = 88 ] || fail "fixture is not two records"

# Second start: open HOME.CKB, toggle paid on the first record, delete it.
start
keys Enter
wait_gone "Version 2.0"
keys F2
wait_for "Open Checkbook"
wait_for "HOME.CKB"
keys H O M E . C K B Enter
wait_for "|    |DPOSIT| 6/ 1/1992|Opening deposit     | \$   100.00| \$   100.00"
wait_for "| 101|CHECK | 6/ 3/1992|Grocer              | \$   -25.00| \$    75.00"
keys M-Space
wait_for "| \$   100.00 Paid"
keys M-b
wait_for "Delete Record"
keys d
wait_for "Are you sure you want to delete record # 0"
keys y
wait_gone "Opening deposit"
wait_for "| 101|CHECK | 6/ 3/1992|Grocer              | \$   -25.00| \$   -25.00"
quit

[ "$(stat -c %s "$work/CHKFILES/HOME.CKB")" = 44 ] || fail "record not deleted from the file"
[ "$(head -c 7 "$work/CHKFILES/HOME.CKB" | tail -c 6)" = Grocer ] || fail "wrong record kept"
echo "PASS: shell end to end"

# Shared helpers of the end-to-end tests: tallywick runs in a tmux pane, as a user would
# run it, from a copy in a temporary folder. Source this file, then call e2e_setup.
# shellcheck shell=bash

# The exit status CTest counts as skipped (SKIP_RETURN_CODE in tests/CMakeLists.txt): a
# script that cannot run here says why and is never counted as passed.
E2E_SKIP=77
e2e_skip() {
  echo "SKIP: $*"
  exit "$E2E_SKIP"
}

# e2e_setup NAME BIN_DIR: skips when tmux is missing, copies the program into $work (with
# an empty $work/CHKFILES unless NO_DATA_DIR=1) and removes everything on exit.
e2e_setup() {
  command -v tmux >/dev/null || e2e_skip "tmux is not installed"
  bin="${2:?folder of the tallywick binary}/tallywick"
  [ -x "$bin" ] || { echo "FAIL: no program at $bin"; exit 1; }
  work=$(mktemp -d "/tmp/tallywick-$1-XXXXXX")
  sock="tw-$1-$$"
  trap e2e_cleanup EXIT
  cp "$bin" "$work/"
  [ "${NO_DATA_DIR:-0}" = 1 ] || mkdir "$work/CHKFILES"
  # A plain shell in the pane, so the program's end shows the prompt again. No history
  # file: the shell must not write into $work while it is being removed. The locale is
  # UTF-8, as the tmux terminal is; a test of another character set sets LANG itself.
  tm new-session -d -s tw -x 80 -y 25 \
    "env -i PATH=/usr/bin:/bin HOME=$work HISTFILE=/dev/null TERM=xterm-256color LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile"
  sleep 0.2
}

e2e_cleanup() {
  tm kill-server 2>/dev/null || true
  rm -rf "$work" 2>/dev/null || { sleep 0.2; rm -rf "$work"; }
}

tm() { tmux -L "$sock" "$@"; }
screen() { tm capture-pane -p -t tw; }
keys() { tm send-keys -t tw "$@"; }
type_text() { tm send-keys -t tw -l "$1"; }
fail() {
  echo "FAIL: $*"
  echo "---- screen ----"
  screen || true
  exit 1
}
# Waits up to 10 s for a text to appear on the screen, or to leave it.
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
# Waits up to 10 s for the status the shell prints when the program ends: a digit after
# "EXIT=", since the command typed to start it ("...; echo EXIT=$?") is back on the screen as
# soon as the program leaves the alternate screen, before the shell has run the echo.
wait_exit() {
  for _ in $(seq 100); do
    screen | grep -qE -- 'EXIT=[0-9]' && return 0
    sleep 0.1
  done
  fail "timed out waiting for the exit status"
}
# Starts tallywick in the pane and waits for its About box.
start_program() {
  keys "clear; cd $work && TERM=xterm-256color ./tallywick; echo EXIT=\$?" Enter
  wait_for "tallywick Personal Bookkeeping"
  wait_for "Version 2.0"
}
# Past the About box, starts the checkbook NAME (Ctrl-F2) and waits for its window.
new_checkbook() {
  keys Enter
  wait_gone "Version 2.0"
  keys C-F2
  wait_for "New Checkbook"
  type_text "$1"
  keys Enter
  wait_for "Checkbook  "
}
# Quits with Alt-X and checks the exit status and the restored terminal.
quit_program() {
  keys M-x
  wait_exit
  screen | grep -qx "EXIT=0" || fail "exit status is not 0"
  [ "$(tm display -p -t tw '#{alternate_on}')" = 0 ] || fail "alternate screen still on"
  [ "$(tm display -p -t tw '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
}
size_is() { [ "$(stat -c %s "$1")" = "$2" ] || fail "$1 is $(stat -c %s "$1") bytes, not $2"; }
# Record fixtures: a short string of capacity 20 (length byte, text, zero padding) and a
# 16-bit little-endian number.
str20() { printf "\\x$(printf %02x ${#1})%s" "$1"; head -c $((20 - ${#1})) /dev/zero; }
u16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }

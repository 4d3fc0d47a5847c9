#!/usr/bin/env bash
# Books that never tear, in a real terminal: a second copy of the program (or an import)
# is refused a register the first one has open, and a large register stays whole through kill -9 at
# random instants of Delete (each next start rolls back what the killed copy left).
# Usage: books_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup books "$1"
data="$work/CHKFILES"
command -v python3 >/dev/null || e2e_skip "python3 is not installed"

# A register of N records with amounts that add up exactly (quarters), each with its
# running balance.
make_register() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
def real48(v):
    if v == 0: return bytes(6)
    sign = 0x80 if v < 0 else 0
    m, e = __import__("math").frexp(abs(v))      # abs(v) = m * 2**e, 0.5 <= m < 1
    frac = int(round((m * 2 - 1) * (1 << 39)))
    b = bytes([e + 128]) + frac.to_bytes(5, "little")
    return b[:5] + bytes([b[5] | sign])
out, bal = bytearray(), 0.0
for k in range(int(sys.argv[2])):
    amt = -((k % 7) * 1.25) if k % 5 else 100.0 + k % 3
    bal += amt
    text = b"Record %d" % k
    out += bytes([len(text)]) + text.ljust(20, b"\0")
    out += struct.pack("<HHHHh", 1992, 6, 1, 1 if amt < 0 else 6, k % 1000)
    out += real48(amt) + real48(bal) + b"\0"
open(sys.argv[1], "wb").write(out)
PY
}

# Checks that the register is whole: the size of whole records, each balance the one
# before plus the amount, and either the file as it was or that file less its first record.
check_register() {  # file before-copy
  python3 - "$1" "$2" <<'PY' || fail "register torn"
import sys
def val(b):
    if b[0] == 0: return 0.0
    frac = int.from_bytes(b[1:5] + bytes([b[5] & 0x7F]), "little")
    v = (1 + frac / 2**39) * 2.0 ** (b[0] - 129)
    return -v if b[5] & 0x80 else v
now, before = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
assert len(now) % 44 == 0, "size %d is not whole records" % len(now)
recs = [now[i:i + 44] for i in range(0, len(now), 44)]
bal = 0.0
for k, r in enumerate(recs):
    bal += val(r[31:37])
    assert val(r[37:43]) == bal, "balance of record %d is stale" % k
if now != before:
    old = [before[i:i + 44] for i in range(0, len(before), 44)][1:]
    assert len(old) == len(recs), "not one record shorter"
    assert all(a[:37] == b[:37] and a[43] == b[43] for a, b in zip(old, recs)), "records moved wrongly"
PY
}

# A start that rolled back what a kill left says so once; the box is closed. The roll-back
# runs after the About box, and on a busy machine it can take seconds: when the killed copy
# left a live journal (not the zeros of one marked done) the box is waited for longer.
close_restored_box() {
  local tries=2
  [ "${1:-0}" = 1 ] && tries=50
  for _ in $(seq "$tries"); do
    if screen | grep -qF "HOME.CKB was restored to how it was before an interrupted change"; then
      keys Enter
      wait_gone "was restored to how it was"
      return 0
    fi
    sleep 0.1
  done
}

# Starts the program after a kill, closes its About box and the restored box if one comes.
start_after_kill() {
  local live=0 j
  for j in "$data"/.tallywick-*.journal; do
    [ -f "$j" ] && ! cmp -s -n 8 "$j" /dev/zero && live=1
  done
  keys "clear; cd $work && TERM=xterm-256color ./tallywick; echo EXIT=\$?" Enter
  wait_for "tallywick Personal Bookkeeping"
  keys Enter
  wait_gone "tallywick Personal Bookkeeping"
  close_restored_box "$live"
}

# A register opens at its newest record; Home makes the first one current, which the
# rounds below delete.
open_register() {
  keys F2
  wait_for "Open Checkbook"
  type_text HOME.CKB
  keys Enter
  keys Home
}

# ---- Two copies on one register ----
make_register "$data/HOME.CKB" 3
start_program
keys Enter
wait_gone "tallywick Personal Bookkeeping"
open_register
wait_for "Record 2"

tm new-session -d -s tw2 -x 80 -y 25 \
  "env -i PATH=/usr/bin:/bin HOME=$work HISTFILE=/dev/null TERM=xterm-256color PS1='$ ' bash --norc --noprofile"
sleep 0.2
screen2() { tm capture-pane -p -t tw2; }
wait_for2() {
  for _ in $(seq 100); do
    screen2 | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "---- second copy ----"; screen2; fail "second copy: timed out waiting for: $1"
}
tm send-keys -t tw2 "cd $work && TERM=xterm-256color ./tallywick; echo EXIT=\$?" Enter
wait_for2 "tallywick Personal Bookkeeping"
tm send-keys -t tw2 Enter
tm send-keys -t tw2 F2
wait_for2 "Open Checkbook"
tm send-keys -t tw2 -l HOME.CKB
tm send-keys -t tw2 Enter
wait_for2 "File in use by another"
wait_for2 "copy of tallywick"
wait_for2 "ErrorCode: 32"
tm send-keys -t tw2 Enter
sleep 0.3
screen2 | grep -qF "Record 0" && fail "the second copy opened the register"
# The first copy keeps working on it.
keys M-Space
wait_for "Paid"
tm send-keys -t tw2 M-x
wait_for2 "EXIT=0"
# The command line is refused the register too, and leaves it as it was.
cp "$data/HOME.CKB" "$work/held.CKB"
printf 'date,amount,description\n2024-01-05,10.00,Deposit\n' > "$work/stmt.csv"
tm send-keys -t tw2 "clear; ./tallywick import HOME $work/stmt.csv; echo IMPORT=\$?" Enter
wait_for2 "IMPORT=1"
wait_for2 "in use by another copy of tallywick"
cmp -s "$data/HOME.CKB" "$work/held.CKB" || fail "the refused import changed the register"
quit_program
check_register "$data/HOME.CKB" "$data/HOME.CKB"

# ---- kill -9 during Delete on a large register ----
make_register "$data/HOME.CKB" 32767
torn=0
for round in $(seq 20); do
  start_after_kill
  ls -A "$data" | grep -q '^\.tallywick-.*\.journal$' && fail "round $round: journal left after start"
  if [ "$round" -gt 1 ]; then check_register "$data/HOME.CKB" "$work/before.CKB"; fi
  cp "$data/HOME.CKB" "$work/before.CKB"
  open_register
  wait_for "Record"
  keys M-b
  wait_for "Delete Record"
  keys d
  wait_for "Are you sure you want to delete"
  shell=$(tm display -p -t tw '#{pane_pid}')
  pid=$(ps -o pid= --ppid "$shell" | head -1 | tr -d ' ')
  [ -n "$pid" ] || fail "no program to kill"
  keys y
  sleep "0.0$((RANDOM % 10))$((RANDOM % 10))"
  kill -9 "$pid" 2>/dev/null || true
  wait_exit
  cmp -s "$data/HOME.CKB" "$work/before.CKB" || torn=$((torn + 1))
done
# The last round's leftovers are put right by one more start.
start_after_kill
check_register "$data/HOME.CKB" "$work/before.CKB"
quit_program

# ---- kill -9 inside Undo of a Delete on a large register ----
# Each round deletes the first record when the register is whole, then undoes the Delete
# and is killed inside the Undo: the kill waits until the program's journal is live (it
# holds the journal's own bytes at its start, not the zeros of one marked done), then a
# random 0-8 ms more, about as long as the Undo writes. The next start finds the register
# whole or one record shorter, and the history agreeing with it: Redo (Ctrl-Y) offers the
# Delete when the record is back, Undo otherwise.

# kill_inside PID: kills the program inside its next operation; prints "inside" when its
# journal was still live when it died, "after" when the operation had ended.
kill_inside() {
  python3 - "$data" "$1" "$work/poller.ready" <<'PY'
import os, random, sys, time
data, pid = sys.argv[1], int(sys.argv[2])
path = os.path.join(data, ".tallywick-%d.journal" % pid)
def live():
    try:
        with open(path, "rb") as f:
            head = f.read(8)
    except OSError:
        return False
    return len(head) == 8 and head != bytes(8)
open(sys.argv[3], "w").close()
# On a busy machine the poller may not run while the whole Undo does: it then kills late.
deadline = time.monotonic() + 2
while not live() and time.monotonic() < deadline:
    pass
end = time.monotonic() + random.uniform(0, 0.008)
while time.monotonic() < end:
    pass
os.kill(pid, 9)
while True:  # dead once it is gone or a zombie
    try:
        if open("/proc/%d/stat" % pid).read().split(")")[-1].split()[0] == "Z":
            break
    except OSError:
        break
    time.sleep(0.001)
print("inside" if live() else "after")
PY
}

make_register "$data/HOME.CKB" 32767
rm -f "$data/.tallywick.history"
cp "$data/HOME.CKB" "$work/whole.CKB"
inside=0
undone=0
rounds=12
# At least 12 rounds, and more (up to 48) until a kill has landed inside an Undo: how often
# one does depends on how the machine schedules the poller, and a loop whose kills all came
# after the Undo has tested nothing.
max_rounds=48
started=$SECONDS
round=0
while [ "$round" -lt "$rounds" ] || { [ "$inside" = 0 ] && [ "$round" -lt "$max_rounds" ]; }; do
  round=$((round + 1))
  start_after_kill
  ls -A "$data" | grep -q '^\.tallywick-.*\.journal$' && fail "round $round: journal left after start"
  check_register "$data/HOME.CKB" "$work/whole.CKB"
  whole=0
  cmp -s "$data/HOME.CKB" "$work/whole.CKB" && whole=1
  [ "$round" -gt 1 ] && undone=$((undone + whole))
  open_register
  wait_for "Record"
  if [ "$whole" = 1 ]; then
    if [ "$round" -gt 1 ]; then
      keys C-y
      wait_for "Redo \"Delete"
      keys n
      wait_gone "Redo \"Delete"
    fi
    keys M-b
    wait_for "Delete Record"
    keys d
    wait_for "Are you sure you want to delete"
    keys y
    wait_gone "Are you sure you want to delete"
  fi
  keys M-BSpace
  wait_for "Undo \"Delete"
  shell=$(tm display -p -t tw '#{pane_pid}')
  pid=$(ps -o pid= --ppid "$shell" | head -1 | tr -d ' ')
  [ -n "$pid" ] || fail "no program to kill"
  rm -f "$work/poller.ready"
  kill_inside "$pid" > "$work/kill.out" &
  poller=$!
  for _ in $(seq 100); do [ -e "$work/poller.ready" ] && break; sleep 0.02; done
  keys y
  wait "$poller" || fail "round $round: the poller failed"
  case "$(cat "$work/kill.out")" in
    inside) inside=$((inside + 1)) ;;
    after) ;;
    *) fail "round $round: the program was not killed" ;;
  esac
  echo "undo round $round: killed $(cat "$work/kill.out") the Undo"
  wait_exit
done
start_after_kill
check_register "$data/HOME.CKB" "$work/whole.CKB"
whole=0
cmp -s "$data/HOME.CKB" "$work/whole.CKB" && whole=1
undone=$((undone + whole))
quit_program
if [ "$whole" = 1 ]; then
  (cd "$work" && ./tallywick redo --dry-run >/dev/null) || fail "the Undo done is not in the history"
else
  (cd "$work" && ./tallywick undo --dry-run >/dev/null) || fail "the Delete left is not in the history"
fi
echo "undo kill loop: $inside of $round kills landed inside the Undo (journal live)," \
  "$undone Undos were whole when killed; $((SECONDS - started)) s"
[ "$inside" -gt 0 ] || fail "no kill landed inside the Undo: the loop tested nothing"
echo "PASS: books end to end ($torn of 20 kills came after the file had changed;" \
  "$inside of $round kills inside an Undo)"

#!/usr/bin/env bash
# A terminal that is not UTF-8 (LANG=C, as in a rescue shell): frames, shadows and scroll bars
# come from the terminal's line-drawing set (tmux shows those cells as their ACS letters),
# every other glyph is plain ASCII, a record's text is shown with its stand-ins, and the
# record's bytes stay as they were. In a UTF-8 locale the same record shows its own letters.
# Usage: narrow_charset_test.sh FOLDER_WITH_RELEASE_BINARIES
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup narrow "$1"

# One check, "Café crème" in CP437 (0x82 and 0x8A), 12.50.
{
  str20 "$(printf 'Caf\x82 cr\x8Ame')"
  u16 1992; u16 6; u16 1; u16 1; u16 101
  printf '\x84\x00\x00\x00\x00\x48\x84\x00\x00\x00\x00\x48\x00'
} >"$work/CHKFILES/HOUSE.CKB"
size_is "$work/CHKFILES/HOUSE.CKB" 44
before=$(sha256sum <"$work/CHKFILES/HOUSE.CKB")

keys "clear; cd $work && LANG=C ./tallywick; echo EXIT=\$?" Enter
wait_for "tallywick Personal Bookkeeping"
# The About box's frame: a corner, then lines, in the line-drawing set.
screen | grep -qE 'lq\[.\]q+ Information q+k' || fail "the frame is not drawn with ACS"
keys Enter
keys F2
wait_for "Open Checkbook"
type_text "HOUSE"
keys Enter
wait_for "Cafe creme"
shown=$(screen)
LC_ALL=C grep -q $'[\x80-\xff]' <<<"$shown" && fail "bytes outside ASCII reached an ASCII terminal"
grep -qE '^ *= +Edit +Checkbook' <<<"$shown" || fail "the menu's glyph has no stand-in"
quit_program
[ "$(sha256sum <"$work/CHKFILES/HOUSE.CKB")" = "$before" ] || fail "the record changed"

# The same record in a UTF-8 locale.
keys "clear; cd $work && ./tallywick; echo EXIT=\$?" Enter
wait_for "Version 2.0"
keys Enter
keys F2
wait_for "Open Checkbook"
type_text "HOUSE"
keys Enter
wait_for "Café crème"
screen | grep -qF "╔" || fail "a UTF-8 terminal lost its double frame"
quit_program
echo "PASS: narrow character set end to end"

#!/usr/bin/env bash
# Prints the folder the books of a tallywick run from FOLDER live in, by the program's own
# rule: $TALLYWICK_DATA when set; else CHKFILES beside the program, in the folder as the
# program sees it (links resolved), when that exists or the folder is the user's to write
# and no bin folder; else $XDG_DATA_HOME/tallywick/CHKFILES (an absolute XDG_DATA_HOME
# only), by default ~/.local/share/tallywick/CHKFILES.
#   tools/books_folder.sh FOLDER
set -euo pipefail
dir=$(cd "${1:?folder the program runs from}" && pwd -P)
strip() {
  local p=$1
  while [ "${#p}" -gt 1 ] && [ "${p%/}" != "$p" ]; do p=${p%/}; done
  printf '%s' "$p"
}
if [ -n "${TALLYWICK_DATA:-}" ]; then
  case "$TALLYWICK_DATA" in
    /*) echo "$TALLYWICK_DATA" ;;
    *) echo "$dir/$TALLYWICK_DATA" ;;  # the program runs from its folder
  esac
  exit 0
fi
beside="${dir%/}/CHKFILES"
case "${dir##*/}" in bin | sbin) bin=1 ;; *) bin=0 ;; esac
if [ -d "$beside" ] || { [ -w "$dir" ] && [ -x "$dir" ] && [ "$bin" = 0 ]; }; then
  echo "$beside"
  exit 0
fi
case "${XDG_DATA_HOME:-}" in
  /*) base=$XDG_DATA_HOME ;;
  *)
    [ -n "${HOME:-}" ] || { echo "$beside"; exit 0; }
    base=$HOME/.local/share
    ;;
esac
base=$(strip "$base")
[ "$base" = / ] && base=
echo "$base/tallywick/CHKFILES"

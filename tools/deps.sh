#!/usr/bin/env bash
# Checks the Debian packages a target needs; installs them when run as root, otherwise
# prints the exact apt-get line and fails.
#   tools/deps.sh          what building the program needs (make, make run, make install)
#   tools/deps.sh --test   that and the test kit (make test, make bench)
#   tools/deps.sh --deb    that and what makes a Debian package (make deb)
set -euo pipefail
pkgs=(g++ cmake ninja-build libncurses-dev libcsv-dev)
if [ "${1:-}" = "--test" ]; then
  # libofx-dev: the OFX reader the import benchmark measures ours against.
  pkgs+=(clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev tmux hledger
           ledger clang-format clang-tidy dpkg-dev libofx-dev lintian)
elif [ "${1:-}" = "--deb" ]; then
  pkgs+=(dpkg-dev)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
line="apt-get install -y ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -q && DEBIAN_FRONTEND=noninteractive $line
else
  echo "Missing packages. Run as root:"
  echo "  apt-get update && $line"
  exit 1
fi

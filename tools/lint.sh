#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) on the program's sources, with the compile
# commands of a build tree (default build-test). Fails on any finding. Its clang reads g++'s
# -Wconversion as including -Wsign-conversion; the clang build leaves that out, and so does this.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
[ -f "$build/compile_commands.json" ] || { echo "lint: no $build/compile_commands.json (run make test first)"; exit 1; }
tidy=$(command -v clang-tidy || command -v clang-tidy-14) || { echo "lint: clang-tidy is not installed"; exit 1; }
git ls-files 'sys/*.cpp' 'store/*.cpp' 'common/*.cpp' 'data/*.cpp' 'tv/*.cpp' 'ui/*.cpp' 'checkbook/*.cpp' \
  'cardtrans/*.cpp' 'cards/*.cpp' 'cli/*.cpp' 'app/*.cpp' 'upgrade/*.cpp' |
  xargs -P "$(nproc)" -n 4 "$tidy" -p "$build" --quiet --extra-arg=-Wno-sign-conversion \
    2> >(grep -v "warnings generated" >&2)
echo "lint: clean"

#!/usr/bin/env bash
# Fails when a C++ source or header differs from what clang-format (.clang-format) makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
fmt=$(command -v clang-format || command -v clang-format-14) || { echo "format: clang-format is not installed"; exit 1; }
git ls-files '*.cpp' '*.h' | xargs "$fmt" --dry-run -Werror
echo "format: clean"

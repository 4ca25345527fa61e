#!/usr/bin/env bash
# Formats every C++ source the project owns with .clang-format; with --check
# it changes nothing and fails listing the files that are not formatted.
# Generated sources are left as their generator writes them.
set -euo pipefail
cd "$(dirname "$0")/.."
generated='^audio/mp3enc/tables\.cpp$'
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -Ev "$generated")
if [ "${1:-}" = --check ]; then
  bad=()
  for f in "${files[@]}"; do
    clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
  done
  if ((${#bad[@]})); then
    printf 'not formatted (run bash tools/format.sh):\n' >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files formatted"
else
  clang-format -i "${files[@]}"
fi

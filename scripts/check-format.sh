#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format makes
# of it under .clang-format, and names the files. The form (ui/*.ui) and the
# code generated from it are not C++ files of the tree and are not checked.
# Fix with: scripts/check-format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."

FORMAT=${CLANG_FORMAT:-clang-format}
if ! command -v "$FORMAT" >/dev/null; then
  echo "check-format: $FORMAT not found; ./scripts/install-deps.sh installs it" >&2
  exit 1
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')

if [ "${1:-}" = "--fix" ]; then
  "$FORMAT" -i "${files[@]}"
  exit 0
fi

report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! "$FORMAT" --dry-run --Werror "${files[@]}" 2>"$report"; then
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$report" | cut -d: -f1 | sort -u \
    | sed 's/^/check-format: not formatted: /' >&2
  echo "check-format: run scripts/check-format.sh --fix" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"

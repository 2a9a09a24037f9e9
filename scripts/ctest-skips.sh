#!/usr/bin/env bash
# Lists the test functions that skipped themselves in the last ctest run of a
# build tree. ctest counts a test program whose functions skipped as passed,
# so without this list a skip looks like a pass. (Skips that must not happen
# in CI fail instead: .ci/run sets LOCATOR_CI_NO_SKIP.)
#   scripts/ctest-skips.sh BUILD_DIR [LABEL]   prints "ci: skipped ..." lines
set -euo pipefail
build=${1:?usage: ctest-skips.sh BUILD_DIR [LABEL]}
label=${2:-$build}
log=$build/Testing/Temporary/LastTest.log
if [ ! -f "$log" ]; then
  echo "ci: no ctest log in $build" >&2
  exit 1
fi
skips=$(grep -E '^SKIP   : ' "$log" | sed -E 's/^SKIP   : +//' || true)
if [ -z "$skips" ]; then
  echo "ci: $label: no test function skipped"
else
  echo "ci: $label: $(echo "$skips" | wc -l) test function(s) skipped:"
  echo "$skips" | sed 's/^/ci:   skipped /'
fi

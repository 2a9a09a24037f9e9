#!/usr/bin/env bash
# CTest's emulator for the Windows build (cmake/mingw-w64-x86_64.cmake):
# runs one Windows test program under Wine with its arguments. A Qt Test
# program under Wine prints nothing to the Unix terminal, so its report goes
# to a file that is shown afterwards; the exit status is the program's.
# The caller provides WINEPREFIX, and WINEPATH for the Qt and MinGW DLLs
# (scripts/test-windows.sh does both).
set -u
source "$(dirname "$0")/lib/common.sh"
exe=$1; shift
report=$(mktemp --suffix=.txt)
"$WINE" "$exe" "$@" -o "$report,txt" >/dev/null 2>&1
status=$?
cat "$report"
rm -f "$report"
exit "$status"

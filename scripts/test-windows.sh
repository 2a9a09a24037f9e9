#!/usr/bin/env bash
# Tests the Windows build under Wine, headless. Run scripts/build-windows.sh
# first; the simulated locator comes from the Linux build (build/bin/locator-sim,
# built here when missing).
#
#  1. Every test program CTest knows in build-win, under Wine (offscreen).
#     Simulated locators on pseudo-terminals are presented as COM ports:
#     COM5 answers, COM6 is silent, COM1 is Wine's default (/dev/ttyS0); these
#     are listed. COM7 to COM9 carry the faults of tests/windows (a late, a
#     wrong and a vanishing locator) and open by name only.
#  2. The unpacked zip: locator-cli.exe lists the ports, reads and writes the
#     simulated locator by searching them; the frame the locator received is
#     compared byte for byte with the one the Linux build encodes.
#  3. The unpacked zip's window under Xvfb: Read, then Write, driven by xdotool.
#  4. The installer, silently into the Wine prefix; the installed window is
#     started once; the uninstaller, silently, leaves nothing behind.
#  5. The zip unpacked into a folder named in Chinese: both programs start;
#     Windows and Linux stations on one PostgreSQL ledger over TLS.
# The Wine prefix is set up like a Windows PC (scripts/wine-prefix.sh: Tahoma,
# Chinese fonts, no menu entries in the Linux home); the window's size is
# checked there in both languages, and its pictures kept for the README.
# Results and screenshots go to build-win/test-results/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/common.sh
ROOT=$PWD
BUILD=$ROOT/build-win
RESULTS=$BUILD/test-results
export WINEPREFIX=$BUILD/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono/Gecko prompts

"$ROOT/scripts/apt-install-missing.sh" wine64 xvfb xauth xdotool imagemagick unzip cmake \
  || die "could not install the packages the tests need"
for tool in "$WINE" "$WINESERVER" Xvfb xdotool import unzip; do
  command -v "$tool" >/dev/null || die "missing '$tool' (Debian: wine64 xvfb xdotool imagemagick unzip)"
done
VERSION=$(build_version "$BUILD")
[ -n "$VERSION" ] || die "no Windows build in $BUILD: run scripts/build-windows.sh first"
NAME=$(windows_package_name "$VERSION")
ZIP=$ROOT/dist/$NAME.zip
SETUP=$ROOT/dist/$NAME-setup.exe
[ -f "$ZIP" ] && [ -f "$SETUP" ] || die "missing $ZIP or $SETUP: run scripts/build-windows.sh first"
QT=${LOCATOR_QT_MINGW:-$QT_MINGW_UNPACKED}

# The Linux build's simulated locator, and its CLI to encode frames with.
SIM=$ROOT/build/bin/locator-sim
if [ ! -x "$SIM" ] || [ ! -x "$ROOT/build/bin/locator-cli" ]; then
  step "building the simulated locator and locator-cli (Linux)"
  { cmake -S "$ROOT" -B "$ROOT/build" >/dev/null \
    && cmake --build "$ROOT/build" -j2 --target locator-sim locator-cli >/dev/null; } \
    || die "could not build the Linux locator-sim and locator-cli"
fi

rm -rf "$RESULTS"; mkdir -p "$RESULTS"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$WINESERVER" -k 2>/dev/null || true
}
trap cleanup EXIT

# --- Display, Wine prefix and server -----------------------------------------
# The display exists before Wine starts: Wine takes its screen size then.
# Xvfb picks a free display number and writes it to the pipe.
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1100x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb_pid <&3
pids+=("$xvfb_pid")
display_number=""
read -r -t 20 display_number <&3 || true
[ -n "$display_number" ] || die "Xvfb did not start"
export DISPLAY=:$display_number
step "setting up the Wine prefix like a Windows PC"
"$ROOT/scripts/wine-prefix.sh" || die "could not set up the Wine prefix"
"$WINESERVER" -k 2>/dev/null || true
# The serial device map lives only while the server runs: keep one running.
# The command returns once that server listens (Wine programs started later
# join it), with status 2 when another server holds the prefix.
"$WINESERVER" -p >/dev/null 2>&1 || die "could not start a persistent Wine server"

# --- Simulated locators as COM ports ------------------------------------------
start_sim() { # <com number> <listed|unlisted> <log name> [sim options...]
  local com=$1 listed=$2 log=$3; shift 3
  "$SIM" "$@" >"$RESULTS/$log.out" 2>"$RESULTS/$log.log" &
  pids+=($!)
  local pty="" i
  for i in $(seq 50); do pty=$(head -1 "$RESULTS/$log.out" 2>/dev/null || true); [ -n "$pty" ] && break; sleep 0.1; done
  [ -n "$pty" ] || die "the simulated locator ($log) did not start"
  ln -sfn "$pty" "$WINEPREFIX/dosdevices/com$com"
  # Unlisted ports open by name only, so the port search never meets them.
  [ "$listed" = listed ] || return 0
  "$WINE" reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v "\\Device\\Serial$((com - 1))" /d "COM$com" /f >/dev/null 2>&1
}
start_sim 5 listed sim-good --mmsi 412000123 --name "NET 7" --call-sign BY1234 --battery 87
start_sim 6 listed sim-silent --silent
start_sim 7 unlisted sim-late --silent-first 1
start_sim 8 unlisted sim-wrong --wrong-first-byte
start_sim 9 unlisted sim-vanish --vanish-mid-reply
"$WINE" reg query 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' >"$RESULTS/serialcomm.txt" 2>&1
grep -q COM5 "$RESULTS/serialcomm.txt" && grep -q COM6 "$RESULTS/serialcomm.txt" \
  || die "the COM ports did not reach the registry: $(cat "$RESULTS/serialcomm.txt")"

# Checks of how the programs meet a Windows user (defined here, run below).
source "$ROOT/scripts/test-windows-user.sh"

failures=0
check() { # <description> <command...>: records PASS or FAIL
  if "${@:2}"; then echo "PASS   $1" | tee -a "$RESULTS/summary.txt"
  else echo "FAIL   $1" | tee -a "$RESULTS/summary.txt"; failures=$((failures + 1)); fi
}

# --- 1. Every Windows test program ----------------------------------------------
# CTest runs each one under Wine (the cross build's emulator is
# scripts/wine-test-run.sh), with the arguments and environment it has in
# CMake, so a test added later is run without a change here.
run_windows_ctest() {
  QT_PLUGIN_PATH=$(windows_path "$QT/plugins") \
  WINEPATH="$(windows_path "$QT/bin");$(windows_path "$MINGW_RUNTIME_DIR");$(windows_path "$MINGW_LIB_DIR")" \
  LOCATOR_COM_GOOD=COM5 LOCATOR_COM_SILENT=COM6 LOCATOR_COM_STALL=COM1 \
  LOCATOR_COM_LATE=COM7 LOCATOR_COM_WRONG=COM8 LOCATOR_COM_VANISH=COM9 \
    ctest --test-dir "$BUILD" -V --timeout 300 >"$RESULTS/ctest.txt" 2>&1
  local status=$?
  grep -E "Test +#[0-9]+: .*(Passed|Failed|\*\*\*)|tests passed|QINFO|FAIL!" "$RESULTS/ctest.txt" \
    | sed 's/^[0-9]*: //; s/^/    /'
  return "$status"
}
ctest --test-dir "$BUILD" -N | grep -q "Total Tests: [1-9]" || die "CTest knows no test in $BUILD"
check "every Windows test program, under Wine (CTest)" run_windows_ctest

# --- 2. The unpacked zip: locator-cli.exe --------------------------------------
E2E=$BUILD/e2e
rm -rf "$E2E"; mkdir -p "$E2E"
unzip -q "$ZIP" -d "$E2E"
APP=$E2E/$NAME
cd "$APP"    # no DLL search path: everything comes from the folder
# What Explorer shows: the window is a GUI program (no console behind it),
# the CLI a console one; both carry the version resource and the icon.
subsystem() { $MINGW_TRIPLE-objdump -p "$1" | sed -n 's/^Subsystem.*(\(.*\))/\1/p'; }
has_resources() { # <exe>
  local strings; strings=$(strings -el "$1")
  grep -qx "Locator Writer" <<<"$strings" && grep -qx "$VERSION" <<<"$strings" \
    && grep -q "^Copyright" <<<"$strings" \
    && $MINGW_TRIPLE-objdump -h "$1" | grep -q "\.rsrc"
}
check "locator-writer.exe is a Windows GUI program" test "$(subsystem locator-writer.exe)" = "Windows GUI"
check "locator-cli.exe is a console program" test "$(subsystem locator-cli.exe)" = "Windows CUI"
check "both programs carry product name, version and copyright" \
  eval 'has_resources locator-writer.exe && has_resources locator-cli.exe'
check_chinese_texts

cli() { timeout 60 "$WINE" ./locator-cli.exe "$@" 2>>"$RESULTS/cli-stderr.txt" | tr -d '\r'; }

cli ports >"$RESULTS/cli-ports.txt" || true
check "locator-cli ports lists COM5" grep -qE "^COM5" "$RESULTS/cli-ports.txt"
check "locator-cli ports lists COM6" grep -qE "^COM6" "$RESULTS/cli-ports.txt"

cli read --json >"$RESULTS/cli-read.json" || true
check "locator-cli read finds the locator and reads its record" \
  grep -q '"mmsi": *412000123' "$RESULTS/cli-read.json"
check "locator-cli read shows the name" grep -q '"name": *"NET 7"' "$RESULTS/cli-read.json"

fields=(--mmsi 412999001 --name "WIN TEST" --tx-timer 6 --call-sign BW777 --dim-a 12 --dim-b 3)
write_rc=0
cli write "${fields[@]}" >"$RESULTS/cli-write.txt" || write_rc=$?
check "locator-cli write ends with status 0" test "$write_rc" = 0
cli read --json >"$RESULTS/cli-read-after.json" || true
check "locator-cli read shows the written MMSI" grep -q '"mmsi": *412999001' "$RESULTS/cli-read-after.json"
check "locator-cli read shows the written name" grep -q '"name": *"WIN TEST"' "$RESULTS/cli-read-after.json"

# Non-ASCII text (the port layer's Chinese traces) arrives as intact UTF-8.
timeout 60 "$WINE" ./locator-cli.exe read --port COM5 --verbose >/dev/null 2>"$RESULTS/cli-verbose.txt" || true
check "locator-cli --verbose prints the Chinese traces as UTF-8" \
  grep -q "连接设备端口COM5" "$RESULTS/cli-verbose.txt"

# A port whose open hangs in the driver (Wine's COM1 here) is given up.
stall_rc=0; stall_start=$SECONDS
cli read --port COM1 >/dev/null || stall_rc=$?
stall_seconds=$((SECONDS - stall_start))
echo "locator-cli read --port COM1: status $stall_rc after $stall_seconds s" >"$RESULTS/cli-stall.txt"
check "locator-cli read --port COM1 ends with status 3 (no locator) within 10 s" \
  test "$stall_rc" = 3 -a "$stall_seconds" -lt 10

check_lowercase_port

# The last configuration frame the locator received, and the frame the Linux
# build encodes from the record read back afterwards.
frame_matches() { # <record json> <name of the comparison file>
  expected=$("$ROOT/build/bin/locator-cli" encode --from "$1" | tr 'a-f' 'A-F')
  received=$(grep -E '^55 40' "$RESULTS/sim-good.log" | tail -1 | tr -d ' ' | tr 'a-f' 'A-F')
  printf 'expected %s\nreceived %s\n' "$expected" "$received" >"$RESULTS/$2.txt"
}
frame_matches "$RESULTS/cli-read-after.json" cli-frame
check "the frame written through COM5 equals the Linux build's, byte for byte" \
  test -n "$received" -a "$received" = "$expected"

# --- 3. The unpacked zip: the window under Xvfb --------------------------------
wait_window() { # <title pattern> <seconds>: prints the window id
  local i id
  for i in $(seq $(( $2 * 5 ))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
# Sets X, Y, WIDTH and HEIGHT (the caller's locals) to where the X server has
# the window.
window_geometry() { # <window id>
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
}
# Waits until the window's picture is painted (more than one colour) and
# still (two looks in a row alike).
wait_still() { # <window id>
  local X Y WIDTH HEIGHT i colours now before=""
  window_geometry "$1"
  for i in $(seq 50); do
    read -r colours now < <(import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" -format '%k %#\n' info:) || true
    [ "${colours:-0}" -gt 1 ] && [ "$now" = "$before" ] && return 0
    before=$now
    sleep 0.2
  done
  echo "the window $1 did not come to rest" >&2
  return 1
}
close_box() { # <box title> <screenshot name>: the box must appear, then go with Return
  local box i
  box=$(wait_window "^$1\$" 30) || return 1
  wait_still "$box" || return 1
  import -window root "$RESULTS/$2.png"
  xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
  for i in $(seq 50); do
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -qx "$box" || return 0
    sleep 0.2
  done
  echo "the '$1' box did not close" >&2
  return 1
}

# The window tells where its controls are (LOCATOR_WRITER_LAYOUT_REPORT): the
# report has a line a widget, "<objectName> <x> <y> <width> <height>" on the
# screen, the window first. Controls are clicked where it says, so another
# font or a wider field moves the click with the control.
READ_BUTTON=pushButton
WRITE_BUTTON=pushButton_2
LANGUAGE_BUTTON=pushButton_3
NAME_FIELD=lineEdit_2
layout_report=""
# Waits until the report tells the window as the X server has it: shown,
# laid out, and where it is now (after a move or a language switch the
# report is written anew).
wait_layout() { # <window id>
  local X Y WIDTH HEIGHT i
  for i in $(seq 150); do
    if [ -s "$layout_report" ]; then
      window_geometry "$1"
      [ "$(head -1 "$layout_report")" = "MainWindow $X $Y $WIDTH $HEIGHT" ] && return 0
    fi
    sleep 0.2
  done
  echo "the window's layout report ($(head -1 "$layout_report" 2>/dev/null)) does not match" \
    "where the X server has it ($X $Y $WIDTH $HEIGHT)" >&2
  return 1
}
# The window shown where it is, laid out and painted.
wait_drawn() { wait_layout "$1" && wait_still "$1"; }
control_centre() { # <objectName>: prints "<x> <y>", its centre on the screen
  awk -v name="$1" '$1 == name { print $2 + int($4 / 2), $3 + int($5 / 2); found = 1 } END { exit !found }' \
    "$layout_report" 2>/dev/null || { echo "no '$1' in the window's layout report" >&2; return 1; }
}
click_control() { # <objectName>: a click on its centre
  local x y
  read -r x y <<<"$(control_centre "$1")"
  [ -n "$y" ] && xdotool mousemove "$x" "$y" click 1
}

# Starts a window program in the background and remembers its process.
window_pid=""
start_window() { # <log name>
  layout_report=$RESULTS/$1-layout.txt
  rm -f "$layout_report"
  LOCATOR_WRITER_LAYOUT_REPORT=$(windows_path "$layout_report") "$WINE" ./locator-writer.exe >"$RESULTS/$1.log" 2>&1 &
  window_pid=$!
  pids+=("$window_pid")
}
# Closes it as a user would (Alt+F4), and ends it if it does not go.
stop_window() { # <window id>
  xdotool windowactivate --sync "$1" key alt+F4 2>/dev/null || true
  local i; for i in $(seq 50); do kill -0 "$window_pid" 2>/dev/null || return 0; sleep 0.2; done
  kill "$window_pid" 2>/dev/null || true
  wait "$window_pid" 2>/dev/null || true
}

window_run() {
  start_window window
  local win
  win=$(wait_window "V1\\.9" 60) || { echo "no window" >&2; return 1; }
  xdotool windowmove "$win" 0 0
  window_steps "$win" || { stop_window "$win"; return 1; }
  stop_window "$win"
}
window_steps() { # <window id>: Read, then Write with a new name
  wait_drawn "$1" || return 1
  import -window root "$RESULTS/window-start.png"
  # Read.
  click_control "$READ_BUTTON" || return 1
  close_box Success window-read || { import -window root "$RESULTS/window-read-failed.png"; return 1; }
  # Write what was read, with a new name typed into the Name field.
  click_control "$NAME_FIELD" || return 1
  xdotool key ctrl+a; xdotool type --delay 50 "WINDOW 1"
  click_control "$WRITE_BUTTON" || return 1
  close_box Success window-write || { import -window root "$RESULTS/window-write-failed.png"; return 1; }
}
check_window_size
check "the window reads and writes the locator on COM5" window_run
cli read --json >"$RESULTS/cli-read-window.json" || true
check "the name the window wrote is on the locator" grep -q '"name": *"WINDOW 1"' "$RESULTS/cli-read-window.json"
frame_matches "$RESULTS/cli-read-window.json" window-frame
check "the frame the window wrote equals the Linux build's, byte for byte" \
  test -n "$received" -a "$received" = "$expected"
maybe_take_guide_pictures
cd "$ROOT"

# --- 4. The installer ------------------------------------------------------------
PROGRAMS="$WINEPREFIX/drive_c/Program Files/Locator Writer"
MENU="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Locator Writer.lnk"
installer_run() {
  timeout 120 "$WINE" "$SETUP" /S >/dev/null 2>&1 || return 1
  [ -f "$PROGRAMS/locator-writer.exe" ] && [ -f "$PROGRAMS/platforms/qwindows.dll" ] \
    && [ -f "$PROGRAMS/uninstall.exe" ] && [ -f "$MENU" ]
}
check_installer_in_chinese
check "the installer installs silently under Program Files with a Start-menu shortcut" installer_run
installed_window() {
  cd "$PROGRAMS"
  start_window installed-window
  cd "$ROOT"
  local win
  win=$(wait_window "V1\\.9" 60) || return 1
  wait_drawn "$win" || { stop_window "$win"; return 1; }
  import -window root "$RESULTS/installed-window.png"
  stop_window "$win"
}
check "the installed window starts" installed_window
check_uninstall_while_running
uninstall_run() {
  timeout 120 "$WINE" "$PROGRAMS/uninstall.exe" /S >/dev/null 2>&1 || return 1
  # The uninstaller copies itself away and returns at once: wait for it.
  local i; for i in $(seq 150); do [ ! -d "$PROGRAMS" ] && break; sleep 0.2; done
  [ ! -e "$PROGRAMS" ] && [ ! -e "$MENU" ]
}
check "the uninstaller removes everything it installed" uninstall_run
check_no_menu_entries

# --- 5. A shared PostgreSQL ledger over TLS, from a folder named in Chinese ------
# The zip unpacked where a user would put it: a desktop folder whose path has
# Chinese characters and a space. From there both programs start and find
# their plug-ins, and tests/windows/tst_wine_ledgers.cpp (a Linux
# program: it runs the Windows CLI under Wine beside the Linux CLI) puts both
# stations on one throw-away PostgreSQL server with TLS, and tries the
# Windows station's own SQLite ledgers.
shared_ledger_tests() {
  local folder="$WINEPREFIX/drive_c/users/张三/Desktop/网位仪 工具"
  local app="$folder/$NAME"
  "$ROOT/scripts/apt-install-missing.sh" postgresql openssl >/dev/null \
    || die "could not install postgresql and openssl"
  cmake --build "$ROOT/build" -j2 --target test_wine_ledgers >"$RESULTS/shared-ledger-build.txt" 2>&1 \
    || die "could not build test_wine_ledgers: $(tail -5 "$RESULTS/shared-ledger-build.txt")"
  rm -rf "$folder"; mkdir -p "$folder"
  unzip -q "$ZIP" -d "$folder"
  cd "$app"
  check "locator-cli --version runs from 网位仪 工具" eval \
    'timeout 60 "$WINE" ./locator-cli.exe --version 2>&1 | tr -d "\r" | grep -q "$VERSION"'
  chinese_folder_window() {
    start_window chinese-folder-window
    local win
    win=$(wait_window "V1\\.9" 60) || return 1
    wait_drawn "$win" || { stop_window "$win"; return 1; }
    import -window root "$RESULTS/chinese-folder-window.png"
    stop_window "$win"
  }
  check "the window starts from 网位仪 工具 with its platform plug-in" chinese_folder_window
  cd "$ROOT"
  # The window's station runs from the same folder, with the zip's DLLs.
  cp "$BUILD/bin/wine_window_station.exe" "$app/"
  check "Windows and Linux stations on one TLS PostgreSQL ledger, own ledgers (test_wine_ledgers)" \
    eval 'LOCATOR_WINE_CLI="$app/locator-cli.exe" LOCATOR_WINE_WINDOW_STATION="$app/wine_window_station.exe" \
      "$ROOT/build/bin/test_wine_ledgers" \
      >"$RESULTS/shared-ledger.txt" 2>&1'
  grep -E "^(PASS|FAIL!|Totals)" "$RESULTS/shared-ledger.txt" | sed 's/^/    /'
  # A copy without the PostgreSQL plug-in says what is missing, and stops.
  mv "$app/sqldrivers/qsqlpsql.dll" "$app/sqldrivers/qsqlpsql.dll.away"
  missing_driver() {
    local out status=0
    out=$(cd "$app" && timeout 60 "$WINE" ./locator-cli.exe ledger summary \
      --ledger postgresql://line@127.0.0.1:9/ledger 2>&1) || status=$?
    echo "$out" >"$RESULTS/missing-driver.txt"
    [ "$status" = 8 ] && grep -q "sqldrivers/qsqlpsql is missing" <<<"$out"
  }
  check "without sqldrivers/qsqlpsql.dll: status 8, naming the missing plug-in" missing_driver
  rm -rf "$folder"
}
shared_ledger_start=$SECONDS
shared_ledger_tests
echo "test-windows: the shared-ledger tests took $((SECONDS - shared_ledger_start)) s"

echo "test-windows: $failures failure(s); results in build-win/test-results/"
[ "$failures" -eq 0 ]

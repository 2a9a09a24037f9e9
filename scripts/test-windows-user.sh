# Sourced by scripts/test-windows.sh: the checks of what a Windows user meets
# first (the window's size and language, the Chinese texts, port names as
# users type them, uninstalling while the window is open, the Linux home left
# clean). They use that script's variables and helpers (check, cli,
# start_window, wait_window, wait_drawn, click_control, stop_window, RESULTS,
# PROGRAMS, MENU...).

# The window as a Windows PC with Tahoma draws it, in English and in Chinese
# (measured; the wrong font makes it about 684 x 1004, Wine's own theme
# 661 wide). Each side may differ by a few pixels with another font version.
WINDOW_SIZE_EXPECTED=(546 513)
WINDOW_SIZE_SLACK=10
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\LocatorWriter'
# Where the guide's pictures go, if asked for (relative to where the tests start).
GUIDE=${LOCATOR_GUIDE_PICTURES:+$(realpath -m "$LOCATOR_GUIDE_PICTURES")}

# --- The version resource and README.txt in Chinese ------------------------------
utf16() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE; }
has_chinese_resources() { # <exe>: the Simplified Chinese block with its description
  # Not "strings | grep -q": grep's early exit would fail the pipe (pipefail).
  local strings; strings=$(strings -el "$1")
  grep -qx "080404B0" <<<"$strings" && LC_ALL=C grep -qaF "$(utf16 网位仪写码软件)" "$1"
}
check_chinese_texts() { # in the unpacked zip
  check "both programs carry a Simplified Chinese version block" \
    eval 'has_chinese_resources locator-writer.exe && has_chinese_resources locator-cli.exe'
  check "README.txt is in Chinese and English" \
    eval 'grep -q "网位仪写码软件" README.txt && grep -q "^Locator Writer .* for Windows" README.txt'
}

# --- Port names as users type them ------------------------------------------------
# Windows port names ignore case, and COM10 and above are reached only
# through the device namespace: "com23" must work as "COM23" does.
check_lowercase_port() {
  ln -sfn "$(head -1 "$RESULTS/sim-good.out")" "$WINEPREFIX/dosdevices/com23"
  cli read --port com23 --json >"$RESULTS/cli-read-com23.json" || true
  check "locator-cli read --port com23 (lower case, above COM9) reads the locator" \
    grep -q '"mmsi": *[0-9]' "$RESULTS/cli-read-com23.json"
}

# --- The window's size in both languages, and its pictures -------------------------
size_close_to_expected() { # <width> <height>
  local w=$1 h=$2
  [ $((w - WINDOW_SIZE_EXPECTED[0])) -le "$WINDOW_SIZE_SLACK" ] \
    && [ $((WINDOW_SIZE_EXPECTED[0] - w)) -le "$WINDOW_SIZE_SLACK" ] \
    && [ $((h - WINDOW_SIZE_EXPECTED[1])) -le "$WINDOW_SIZE_SLACK" ] \
    && [ $((WINDOW_SIZE_EXPECTED[1] - h)) -le "$WINDOW_SIZE_SLACK" ]
}
# Writes "<language> <width> <height>" to window-size.txt and the window's
# picture to window-<language>.png.
measure_window() { # <window id> <language>
  local X Y WIDTH HEIGHT
  window_geometry "$1"
  echo "$2 $WIDTH $HEIGHT" >>"$RESULTS/window-size.txt"
  import -window root -crop "${WIDTH}x${HEIGHT}+0+0" +repage "$RESULTS/window-$2.png"
}
switch_to_chinese() { # <window id>: the language button, then the window drawn anew
  local x y
  read -r x y <<<"$(control_centre "$LANGUAGE_BUTTON")"
  [ -n "$y" ] || return 1
  rm -f "$layout_report" # the window writes it again once switched
  xdotool mousemove "$x" "$y" click 1
  xdotool mousemove 1200 1000 # no hover highlight in the pictures
  wait_window "网位仪" 10 >/dev/null || { echo "the window did not switch to Chinese" >&2; return 1; }
  wait_drawn "$1"
}
window_sizes() {
  rm -f "$RESULTS/window-size.txt"
  start_window window-size
  local win
  win=$(wait_window "V1\\.9" 60) || { echo "no window" >&2; return 1; }
  xdotool windowmove "$win" 0 0
  wait_drawn "$win" || { stop_window "$win"; return 1; }
  measure_window "$win" english
  switch_to_chinese "$win" || { stop_window "$win"; return 1; }
  measure_window "$win" chinese
  stop_window "$win"
  sed 's/^/    /' "$RESULTS/window-size.txt"
  local language w h
  while read -r language w h; do size_close_to_expected "$w" "$h" || return 1; done <"$RESULTS/window-size.txt"
  [ "$(wc -l <"$RESULTS/window-size.txt")" = 2 ]
}
check_window_size() {
  check "the window is ${WINDOW_SIZE_EXPECTED[0]} x ${WINDOW_SIZE_EXPECTED[1]} in English and in Chinese" window_sizes
}

# --- The installer in Chinese -----------------------------------------------------------
window_picture() { # <window id> <name>: the window alone, into the results
  local X Y WIDTH HEIGHT
  window_geometry "$1"
  import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$RESULTS/$2.png"
}
# The installer asks for its language first; Simplified Chinese, the second,
# gives Chinese pages (the window title "<product> <version> 安装"). Cancelled
# on the licence page: nothing is installed.
installer_in_chinese() {
  local setup_pid dialog page status=0
  "$WINE" "$SETUP" >/dev/null 2>&1 &
  setup_pid=$!
  if dialog=$(wait_window "^Locator Writer / " 60) && wait_still "$dialog"; then
    window_picture "$dialog" installer-language
    xdotool mousemove --window "$dialog" 20 20 key Down Return
    if page=$(wait_window "^Locator Writer [0-9.]* 安装 *\$" 30) && wait_still "$page"; then
      window_picture "$page" installer-licence
    else
      echo "no Chinese installer page" >&2; status=1
    fi
  else
    echo "no language choice" >&2; status=1
  fi
  kill "$setup_pid" 2>/dev/null || true
  wait "$setup_pid" 2>/dev/null || true
  if [ "$status" = 0 ] && [ -n "$GUIDE" ]; then
    mkdir -p "$GUIDE"
    cp "$RESULTS/installer-language.png" "$GUIDE/zh-20-installer-language.png"
    cp "$RESULTS/installer-licence.png" "$GUIDE/zh-21-installer-licence.png"
  fi
  return "$status"
}
check_installer_in_chinese() { check "the installer offers Simplified Chinese pages" installer_in_chinese; }

# --- Uninstalling while the window is open ---------------------------------------------
installed_files() { find "$PROGRAMS" -type f | sort; }
installation_intact() { # <file list from before>
  [ "$(installed_files)" = "$1" ] && [ -f "$MENU" ] && "$WINE" reg query "$UNINSTALL_KEY" >/dev/null 2>&1
}
# The uninstaller hands the work to a copy of itself started with
# "_?=<folder>", and returns at once: wait for that copy to end.
wait_uninstaller_copy() {
  local i marker='_?=C:\Program Files\Locator Writer'
  copy_running() { grep -qF "$marker" <<<"$(ps -eo args)"; }
  for i in $(seq 25); do copy_running && break; sleep 0.2; done
  for i in $(seq 150); do copy_running || return 0; sleep 0.2; done
  return 1
}
uninstall_while_running() {
  local before status=0 win copy="$WINEPREFIX/drive_c/uninstall-copy"
  before=$(installed_files)
  cd "$PROGRAMS"
  start_window uninstall-window
  cd "$ROOT"
  win=$(wait_window "V1\\.9" 60) || { echo "no window" >&2; return 1; }
  # As Settings -> Apps starts it, silently.
  timeout 60 "$WINE" "$PROGRAMS/uninstall.exe" /S >/dev/null 2>&1 || true
  wait_uninstaller_copy
  installation_intact "$before" || { echo "uninstall.exe /S removed a part" >&2; stop_window "$win"; return 1; }
  # The way to learn its status: run a copy in the folder's place and wait.
  mkdir -p "$copy"; cp "$PROGRAMS/uninstall.exe" "$copy/"
  timeout 60 "$WINE" cmd /c 'C:\uninstall-copy\uninstall.exe /S _?=C:\Program Files\Locator Writer' \
    >/dev/null 2>&1 || status=$?
  rm -rf "$copy"
  stop_window "$win"
  echo "    status of the silent uninstaller with the window open: $status"
  [ "$status" = 2 ] && installation_intact "$before"
}
check_uninstall_while_running() {
  check "with the window open the silent uninstaller ends with status 2 and removes nothing" \
    uninstall_while_running
}

# --- The Linux home ------------------------------------------------------------------------
# Wine's menu builder would turn the installer's shortcut into a .desktop entry
# that starts this prefix; it runs on its own, so this is checked last.
check_no_menu_entries() {
  local data=${XDG_DATA_HOME:-$HOME/.local/share} config=${XDG_CONFIG_HOME:-$HOME/.config}
  grep -rlsF "WINEPREFIX=\"$WINEPREFIX\"" "$data/applications" "$config/menus" >"$RESULTS/menu-entries.txt" || true
  check "Wine left no menu entry for its prefix in the Linux home" test ! -s "$RESULTS/menu-entries.txt"
}

# --- Pictures for the Chinese user guide (only with LOCATOR_GUIDE_PICTURES=<folder>) --------
# The window in Chinese at each step of README.zh-CN.md, on the answering
# locator of COM5 (which has no password at the start, and none at the end).
# The window's controls are clicked where its layout report says; points in
# the ledger dialog are counted from its corners. The pictures are of the
# 546 x 513 window at 0,0. The installer's pictures come from
# installer_in_chinese.
MMSI_FIELD=lineEdit
INTERVAL_LIST=comboBox
OLD_PASSWORD=lineEdit_12
NEW_PASSWORD=lineEdit_13
NEW_PASSWORD_AGAIN=lineEdit_14
CHECK_PASSWORD=lineEdit_15
SET_PASSWORD_BUTTON=pushButton_4
CLEAR_PASSWORD_BUTTON=pushButton_5
PRODUCTION_BOX=checkBox
guide_window=""
guide_shot() { # <name>: the window as it is now, the pointer off it
  xdotool mousemove 600 600
  wait_still "$guide_window" || return 1
  import -window root -crop "${WINDOW_SIZE_EXPECTED[0]}x${WINDOW_SIZE_EXPECTED[1]}+0+0" +repage "$GUIDE/$1.png"
}
guide_box() { # <box title> [name]: the box over the window, then closed with Return
  local box i
  box=$(wait_window "^$1\$" 30) || { echo "no box '$1'" >&2; return 1; }
  wait_still "$box" || return 1
  if [ -n "${2:-}" ]; then
    # The window and the box, which a long text makes wider than the window.
    local X Y WIDTH HEIGHT right bottom
    window_geometry "$box"
    right=$(( X + WIDTH > WINDOW_SIZE_EXPECTED[0] ? X + WIDTH : WINDOW_SIZE_EXPECTED[0] ))
    bottom=$(( Y + HEIGHT > WINDOW_SIZE_EXPECTED[1] ? Y + HEIGHT : WINDOW_SIZE_EXPECTED[1] ))
    xdotool mousemove 1200 1000
    wait_still "$box" || return 1
    import -window root -crop "${right}x${bottom}+0+0" +repage "$GUIDE/$2.png"
  fi
  # Without a window manager the keyboard goes to the window under the pointer.
  xdotool mousemove --window "$box" 10 10 key Return
  for i in $(seq 50); do
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -qx "$box" || return 0
    sleep 0.2
  done
  return 1
}
guide_dialog() { # <title> [name]: the ledger dialog after its Check, then accepted with OK
  local dialog X Y WIDTH HEIGHT i
  dialog=$(wait_window "^$1\$" 30) || { echo "no dialog '$1'" >&2; return 1; }
  wait_still "$dialog" || return 1
  window_geometry "$dialog"
  [ -n "${2:-}" ] || { guide_dialog_ok "$1" "$dialog" "$WIDTH" "$HEIGHT"; return; }
  # Check (right of the next free MMSI), then OK (left of Cancel, below).
  xdotool mousemove --window "$dialog" 10 10; sleep 0.3
  xdotool mousemove --window "$dialog" $((WIDTH - 50)) $((HEIGHT - 57)); sleep 0.3
  # The next free MMSI appears once the ledger is open: wait for its line to change.
  local line before
  line="300x16+$((X + 100))+$((Y + HEIGHT - 66))"
  before=$(import -window root -crop "$line" png:- | md5sum)
  xdotool click 1
  for i in $(seq 150); do
    [ "$(import -window root -crop "$line" png:- | md5sum)" != "$before" ] && break
    sleep 0.2
  done
  xdotool mousemove 600 600
  wait_still "$dialog" || return 1
  import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$GUIDE/$2.png"
  guide_dialog_ok "$1" "$dialog" "$WIDTH" "$HEIGHT"
}
guide_dialog_ok() { # <title> <dialog id> <width> <height>: OK, left of Cancel
  local i
  xdotool mousemove --window "$2" 10 10; sleep 0.3
  xdotool mousemove --window "$2" $(($3 - 134)) $(($4 - 25)); sleep 0.3
  xdotool click 1
  for i in $(seq 300); do
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -qx "$2" || return 0
    sleep 0.2
  done
  return 1
}
guide_type() { # <field> [text]: replaces a field's text
  click_control "$1" || return 1
  xdotool key ctrl+a BackSpace
  [ -z "${2:-}" ] || xdotool type --delay 40 "$2"
}
guide_window_steps() {
  switch_to_chinese "$guide_window" || return 1
  guide_shot zh-01-start
  # The ledger is opened once before the first device operation: under Wine
  # its first opening after a Read does not return (the window then ignores
  # input; reported).
  click_control "$PRODUCTION_BOX" # 量产模式
  guide_dialog 量产台账 || return 1
  click_control "$PRODUCTION_BOX" # off again
  click_control "$READ_BUTTON" # 读取
  guide_box 成功 zh-02-read-success && guide_shot zh-03-read-done || return 1
  guide_type "$NAME_FIELD" "MINGZHU 8"
  click_control "$INTERVAL_LIST"; sleep 0.5; xdotool key Down Down Return # 重复发射间隔
  guide_shot zh-04-edited
  click_control "$WRITE_BUTTON" # 写入
  guide_box 成功 zh-05-write-success || return 1
  guide_type "$OLD_PASSWORD"; guide_type "$NEW_PASSWORD" 123456; guide_type "$NEW_PASSWORD_AGAIN" 123456
  click_control "$SET_PASSWORD_BUTTON" # 修改密码
  guide_box 成功 zh-06-password-set || return 1
  click_control "$READ_BUTTON" # 读取 without the password
  guide_box 失败 zh-07-wrong-password || return 1
  guide_type "$CHECK_PASSWORD" 123456
  guide_shot zh-08-check-password
  click_control "$READ_BUTTON"
  guide_box 成功 || return 1
  guide_type "$OLD_PASSWORD" 123456; guide_type "$NEW_PASSWORD"; guide_type "$NEW_PASSWORD_AGAIN"
  click_control "$CLEAR_PASSWORD_BUTTON" # 清空密码
  guide_box 成功 zh-09-password-cleared || return 1
  guide_type "$CHECK_PASSWORD"; guide_type "$OLD_PASSWORD"
  guide_type "$NEW_PASSWORD" 1; guide_type "$NEW_PASSWORD_AGAIN" 2
  click_control "$SET_PASSWORD_BUTTON"
  guide_box 错误 zh-10-passwords-differ || return 1
  guide_type "$NEW_PASSWORD"; guide_type "$NEW_PASSWORD_AGAIN"
  # Production mode: the ledger dialog first, on a ledger of its own.
  guide_type "$MMSI_FIELD" 412000001
  click_control "$PRODUCTION_BOX" # 量产模式
  guide_dialog 量产台账 zh-11-production-dialog || return 1
  guide_shot zh-12-production-on
  click_control "$WRITE_BUTTON"
  guide_box 成功 zh-13-production-write && guide_shot zh-14-production-next || return 1
  # The same unit again: it holds an MMSI of the ledger already.
  click_control "$WRITE_BUTTON"
  guide_box 失败 zh-15-already-programmed || return 1
  guide_type "$MMSI_FIELD" 412000001
  click_control "$WRITE_BUTTON"
  guide_box 失败 zh-16-mmsi-taken || return 1
  click_control "$PRODUCTION_BOX" # off
  click_control "$PRODUCTION_BOX" # on again: the ledger's next free MMSI
  guide_dialog 量产台账 zh-17-ledger-next-free || return 1
  click_control "$PRODUCTION_BOX" # off
  guide_type "$MMSI_FIELD"
  click_control "$WRITE_BUTTON"
  guide_box 出错 zh-18-mmsi-missing || return 1
  guide_type "$MMSI_FIELD" 412000123
  # No locator: the port stays listed, but nothing answers behind it.
  local link status=0
  link=$(readlink "$WINEPREFIX/dosdevices/com5")
  rm "$WINEPREFIX/dosdevices/com5"
  click_control "$READ_BUTTON"
  guide_box 失败 zh-19-no-locator || status=1
  ln -sfn "$link" "$WINEPREFIX/dosdevices/com5"
  return "$status"
}
guide_window_pictures() {
  local win status=0
  start_window guide-window
  win=$(wait_window "V1\\.9" 60) || return 1
  guide_window=$win
  xdotool windowmove "$win" 0 0
  wait_drawn "$win" || { stop_window "$win"; return 1; }
  guide_window_steps || status=1
  stop_window "$win"
  return "$status"
}
# This user's default ledger in the prefix.
remove_default_ledger() { rm -f "$WINEPREFIX"/drive_c/users/*/AppData/Local/locator-writer/production-ledger.sqlite*; }
maybe_take_guide_pictures() {
  [ -n "$GUIDE" ] || return 0
  mkdir -p "$GUIDE"
  # A ledger of its own for the pictures of production mode, gone afterwards.
  remove_default_ledger
  # The locator as a dealer might get it.
  cli write --port COM5 --mmsi 412000123 --name "ZHEYU 1" --tx-timer 4 --call-sign BY1234 \
    --dim-a 0 --dim-b 0 --dim-c 0 --dim-d 0 >/dev/null || return 1
  check "pictures for the user guide, in $GUIDE" guide_window_pictures
  remove_default_ledger
}

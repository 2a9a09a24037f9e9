#!/usr/bin/env bash
# Sets up the Wine prefix named by $WINEPREFIX like a Windows PC, so that the
# Windows programs are drawn and measured as a user's PC draws them:
#  - Tahoma (Debian's fonts-wine) in the prefix's Fonts folder: Qt's default
#    font "MS Shell Dlg 2" maps to it, as on Windows. Without it Qt falls back
#    to whatever font comes first and line edits grow to 50 px.
#  - The Chinese fonts a Windows PC has (SimSun, Microsoft YaHei...) stand for
#    WenQuanYi Micro Hei (fonts-wqy-microhei), so Chinese text is drawn.
#  - Wine's visual theme off: its progress-bar chunk (49 px) would widen the
#    window by 190 px, which no Windows theme does.
#  - Wine's menu builder off: installers make Start-menu shortcuts, which it
#    would copy into the Linux user's home as .desktop entries and icons.
# Creates the prefix when missing; safe to run again on an existing one.
# Needs a running display ($DISPLAY) when it creates the prefix.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
source "$(dirname "$0")/lib/common.sh"
TAHOMA_DIR=/usr/share/wine/fonts
CHINESE_FONT="WenQuanYi Micro Hei"
CHINESE_FAMILIES=(SimSun NSimSun "Microsoft YaHei" "Microsoft YaHei UI" "SimHei" "宋体" "新宋体"
                  "微软雅黑")

"$(dirname "$0")/apt-install-missing.sh" wine64 fonts-wine fonts-wqy-microhei \
  || die "could not install wine64 fonts-wine fonts-wqy-microhei"
[ -f "$TAHOMA_DIR/tahoma.ttf" ] || die "no Tahoma in $TAHOMA_DIR (Debian package fonts-wine)"
# Not "fc-list | grep -q": grep's early exit would fail the pipe (pipefail).
grep -q "$CHINESE_FONT" <<<"$(fc-list)" || die "no $CHINESE_FONT (Debian package fonts-wqy-microhei)"

# The menu builder also runs while the prefix is created: keep it off from
# the first start, then record that in the prefix for every later one.
export WINEDLLOVERRIDES="winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
export WINEDEBUG=${WINEDEBUG:--all}

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine-prefix: creating $WINEPREFIX"
  "$WINE" wineboot -i >/dev/null 2>&1 || die "wineboot failed"
fi

cp -f "$TAHOMA_DIR"/tahoma*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"

# One registry file, imported at once: each "reg add" would start a process.
settings=$(mktemp --suffix=.reg)
trap 'rm -f "$settings"' EXIT
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\DllOverrides]\r\n"winemenubuilder.exe"=""\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager]\r\n'
  printf '"ThemeActive"="0"\r\n\r\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
  for family in "${CHINESE_FAMILIES[@]}"; do printf '"%s"="%s"\r\n' "$family" "$CHINESE_FONT"; done
  printf '\r\n'
} | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$settings"
"$WINE" regedit /S "$(windows_path "$settings")" >/dev/null 2>&1 || die "could not import the prefix's settings"
# regedit writes through the server; the files are current once it has gone.
"$WINESERVER" -w
grep -q '"winemenubuilder.exe"=""' "$WINEPREFIX/user.reg" \
  && grep -q "\"SimSun\"=\"$CHINESE_FONT\"" "$WINEPREFIX/system.reg" \
  || die "the prefix's settings did not reach its registry"

# Sourced by the project's scripts: what several of them need, said once.
#   source "$(dirname "$0")/lib/common.sh"
# die and step speak in the name of the script that was started.

SCRIPT_NAME=$(basename "$0" .sh)
die() { echo "$SCRIPT_NAME: $*" >&2; exit 1; }
step() { echo "$SCRIPT_NAME: $*"; }

# --- MinGW-w64: Debian's posix thread variant, GCC 12 ------------------------
MINGW_TRIPLE=x86_64-w64-mingw32
MINGW_RUNTIME_DIR=/usr/lib/gcc/$MINGW_TRIPLE/12-posix # libstdc++, libgcc_s
MINGW_LIB_DIR=/usr/$MINGW_TRIPLE/lib                   # libwinpthread

# Qt for MinGW, where scripts/build-windows.sh unpacks it unless
# $LOCATOR_QT_MINGW names another.
QT_MINGW_UNPACKED=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/.toolchains/qt5-mingw

# --- Wine: Debian's wine64, whose loader is not on PATH -----------------------
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

# A Unix path as a Windows program under Wine names it (drive Z: is /).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# --- The Windows build's names --------------------------------------------------
# The project version in a build tree's CMake cache; nothing when there is none.
build_version() { sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt" 2>/dev/null || true; }
# The zip, the folder in it and, with -setup.exe, the installer.
windows_package_name() { echo "locator-writer-$1-win64"; }

#!/usr/bin/env bash
# Cross-builds the tool for 64-bit Windows with MinGW-w64 and packs it:
#   dist/locator-writer-<version>-win64.zip        portable folder
#   dist/locator-writer-<version>-win64-setup.exe  NSIS installer
# The Windows test programs are built too (build-win/bin); scripts/test-windows.sh
# runs them under Wine.
#
# Qt for MinGW with its PostgreSQL driver: $LOCATOR_QT_MINGW names an existing
# one; otherwise the one in ../shared/toolchains is unpacked into
# .toolchains/qt5-mingw (again when the folder there lacks the driver).
# Installs its Debian packages when missing (sudo when not root).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/common.sh
ROOT=$PWD
BUILD=$ROOT/build-win
DIST=$ROOT/dist
QT_ARCHIVE=$ROOT/../shared/toolchains/qt5.15.8-mingw-w64-x86_64-psql.tar.xz

# --- Debian packages --------------------------------------------------------
packages=(cmake make g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
          wine64 nsis zip xz-utils)
"$ROOT/scripts/apt-install-missing.sh" "${packages[@]}" || die "could not install ${packages[*]}"
for tool in cmake $MINGW_TRIPLE-gcc-posix $MINGW_TRIPLE-g++-posix $MINGW_TRIPLE-windres $MINGW_TRIPLE-objdump $MINGW_TRIPLE-strip makensis zip; do
  command -v "$tool" >/dev/null || die "missing tool '$tool' (Debian packages: ${packages[*]})"
done
[ -d "$MINGW_RUNTIME_DIR" ] || die "missing the MinGW GCC runtime in $MINGW_RUNTIME_DIR (g++-mingw-w64-x86-64-posix)"

# --- Qt for MinGW -----------------------------------------------------------
# The PostgreSQL driver and the client library it loads, with OpenSSL for TLS.
PSQL_FILES=(plugins/sqldrivers/qsqlpsql.dll bin/libpq.dll bin/libssl-3-x64.dll bin/libcrypto-3-x64.dll)
has_psql() { local f; for f in "${PSQL_FILES[@]}"; do [ -f "$1/$f" ] || return 1; done; }
if [ -n "${LOCATOR_QT_MINGW:-}" ]; then
  QT=$LOCATOR_QT_MINGW
  [ -f "$QT/lib/cmake/Qt5/Qt5Config.cmake" ] && [ -x "$QT/bin/moc" ] \
    || die "LOCATOR_QT_MINGW=$QT is not a Qt 5 for MinGW (no lib/cmake/Qt5 or no host bin/moc)"
  has_psql "$QT" || die "LOCATOR_QT_MINGW=$QT lacks the PostgreSQL driver (${PSQL_FILES[*]})"
else
  QT=$QT_MINGW_UNPACKED
  if [ ! -f "$QT/lib/cmake/Qt5/Qt5Config.cmake" ] || ! has_psql "$QT"; then
    [ -f "$QT_ARCHIVE" ] || die "no Qt for MinGW: set LOCATOR_QT_MINGW or provide $QT_ARCHIVE"
    step "unpacking $(basename "$QT_ARCHIVE") into .toolchains/"
    # Unpack beside the target and move it in place only when complete.
    rm -rf "$ROOT/.toolchains/unpacking"
    mkdir -p "$ROOT/.toolchains/unpacking"
    tar xJf "$QT_ARCHIVE" -C "$ROOT/.toolchains/unpacking" || die "could not unpack $QT_ARCHIVE"
    [ -d "$ROOT/.toolchains/unpacking/qt5-mingw" ] || die "$QT_ARCHIVE holds no qt5-mingw folder"
    rm -rf "$QT"
    mv "$ROOT/.toolchains/unpacking/qt5-mingw" "$QT"
    rmdir "$ROOT/.toolchains/unpacking"
  fi
fi

# --- Build ------------------------------------------------------------------
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
step "configuring $BUILD"
# The PostgreSQL client's headers and import library sit in the Qt folder's
# libpq/, where a cross build's search does not look: named here for the
# ledger code that calls the client library itself.
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_PREFIX_PATH="$QT" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DLOCATOR_LIBPQ_INCLUDE_DIR="$QT/libpq/include" -DLOCATOR_LIBPQ_LIBRARY="$QT/libpq/lib/libpq.a" >/dev/null \
  || die "cmake configure failed"
step "building"
cmake --build "$BUILD" -j"$(nproc)" || die "build failed"

VERSION=$(build_version "$BUILD")
[ -n "$VERSION" ] || die "no project version in $BUILD/CMakeCache.txt"
NAME=$(windows_package_name "$VERSION")

# --- Stage the portable folder ----------------------------------------------
STAGE=$BUILD/stage/$NAME
rm -rf "$BUILD/stage"
mkdir -p "$STAGE"
cp "$BUILD/bin/locator-writer.exe" "$BUILD/bin/locator-cli.exe" "$STAGE/"

# Plug-ins go in folders beside the programs, where Qt looks by default.
copy_plugin() { mkdir -p "$STAGE/$1"; cp "$QT/plugins/$1/$2" "$STAGE/$1/" || die "missing Qt plug-in $1/$2"; }
copy_plugin platforms qwindows.dll
copy_plugin imageformats qjpeg.dll      # the logo is a JPEG
copy_plugin styles qwindowsvistastyle.dll

# Every DLL the programs and plug-ins import, found in the Qt or the MinGW
# runtime folders (whatever is not found there is part of Windows), again
# for each DLL copied, until nothing new turns up.
# Windows matches DLL names regardless of case (the PostgreSQL driver
# imports LIBPQ.dll, the file is libpq.dll); so does the search here.
find_dll() {
  local dir found
  for dir in "$QT/bin" "$MINGW_RUNTIME_DIR" "$MINGW_LIB_DIR"; do
    found=$(find "$dir" -maxdepth 1 -type f -iname "$1" -print -quit)
    [ -n "$found" ] && { echo "$found"; return 0; }
  done
  return 1
}
deploy_imports() {
  local queue=("$@") file dll source
  while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}; queue=("${queue[@]:1}")
    while read -r dll; do
      source=$(find_dll "$dll") || continue
      [ -f "$STAGE/$(basename "$source")" ] && continue
      cp "$source" "$STAGE/"
      queue+=("$STAGE/$(basename "$source")")
    done < <($MINGW_TRIPLE-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
  done
}
deploy_imports "$STAGE"/*.exe "$STAGE"/*/*.dll
if [ -f "$STAGE/Qt5Sql.dll" ]; then
  copy_plugin sqldrivers qsqlite.dll
  # PostgreSQL for shared ledgers: the driver imports libpq.dll, which
  # imports OpenSSL's two DLLs; all come from the Qt folder's bin/.
  copy_plugin sqldrivers qsqlpsql.dll
  deploy_imports "$STAGE/sqldrivers/qsqlite.dll" "$STAGE/sqldrivers/qsqlpsql.dll"
  for dll in libpq.dll libssl-3-x64.dll libcrypto-3-x64.dll; do
    [ -f "$STAGE/$dll" ] || die "$dll was not deployed (the PostgreSQL driver needs it)"
  done
fi
for dll in Qt5Core.dll Qt5Gui.dll Qt5Widgets.dll Qt5SerialPort.dll libstdc++-6.dll; do
  [ -f "$STAGE/$dll" ] || die "$dll was not deployed"
done

# The MinGW runtime DLLs come with their debugging symbols (libstdc++ 23 MB).
$MINGW_TRIPLE-strip --strip-unneeded "$STAGE"/*.exe "$STAGE"/*.dll "$STAGE"/*/*.dll

cp "$ROOT/LICENSE" "$STAGE/LICENSE.txt"
cp "$ROOT/THIRD-PARTY-NOTICES.txt" "$STAGE/THIRD-PARTY-NOTICES.txt"
sed "s/@VERSION@/$VERSION/g" "$ROOT/packaging/windows/README.txt.in" > "$STAGE/README.txt"
# Windows editors expect CRLF line ends in text files.
for text in "$STAGE"/*.txt; do sed -i 's/\r\?$/\r/' "$text"; done

# --- Pack: written under a temporary name, moved into dist/ when complete ----
mkdir -p "$DIST"
rm -f "$DIST/$NAME.zip.part" "$DIST/$NAME-setup.exe.part"
trap 'rm -f "$DIST/$NAME.zip.part" "$DIST/$NAME-setup.exe.part"' EXIT

step "packing $NAME.zip"
(cd "$BUILD/stage" && zip -qr9 "$DIST/$NAME.zip.part" "$NAME") || die "zip failed"
mv -f "$DIST/$NAME.zip.part" "$DIST/$NAME.zip"

step "making $NAME-setup.exe"
LISTS=$BUILD/nsis
rm -rf "$LISTS"; mkdir -p "$LISTS"
# Explicit file lists: the uninstaller removes exactly what was installed.
(
  cd "$STAGE"
  find . -type d | sort | while read -r dir; do
    rel=${dir#./}
    [ "$dir" = . ] && rel=""
    win=${rel//\//\\}
    if [ -n "$rel" ]; then echo "SetOutPath \"\$INSTDIR\\$win\""; else echo "SetOutPath \"\$INSTDIR\""; fi
    find "$dir" -maxdepth 1 -type f | sort | while read -r f; do
      echo "File \"$STAGE/${f#./}\""
    done
  done > "$LISTS/install-files.nsh"
  find . -type f | sort | while read -r f; do
    rel=${f#./}; echo "Delete \"\$INSTDIR\\${rel//\//\\}\""
  done > "$LISTS/uninstall-files.nsh"
  find . -mindepth 1 -type d | sort -r | while read -r d; do
    rel=${d#./}; echo "RMDir \"\$INSTDIR\\${rel//\//\\}\""
  done >> "$LISTS/uninstall-files.nsh"
)
makensis -V2 -DVERSION="$VERSION" -DSTAGE_DIR="$STAGE" -DFILE_LISTS="$LISTS" \
  -DOUT_FILE="$DIST/$NAME-setup.exe.part" "$ROOT/packaging/windows/installer.nsi" \
  || die "makensis failed"
mv -f "$DIST/$NAME-setup.exe.part" "$DIST/$NAME-setup.exe"

step "done: dist/$NAME.zip ($(du -h "$DIST/$NAME.zip" | cut -f1)), dist/$NAME-setup.exe ($(du -h "$DIST/$NAME-setup.exe" | cut -f1))"

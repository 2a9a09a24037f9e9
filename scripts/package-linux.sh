#!/usr/bin/env bash
# Builds the Debian package dist/locator-writer_<version>_<arch>.deb with CPack
# from the README's build folder (only what is missing is built) and checks it
# with lintian, which must report no error, no warning and no pedantic note.
set -euo pipefail
cd "$(dirname "$0")/.."

# The packaging's own tools: dpkg-shlibdeps computes the Depends, file lets
# CPack find the executables to hand to it, lintian checks the result.
./scripts/install-deps.sh dpkg-dev file lintian

build=build
cmake -S . -B "$build" > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j2

rm -rf "$build/cpack"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$PWD/$build/cpack"
mkdir -p dist
rm -f dist/locator-writer_*.deb
deb=$(ls "$build"/cpack/*.deb)
cp "$deb" dist/
deb=dist/$(basename "$deb")
echo "package-linux: $deb"
dpkg-deb --field "$deb" Package Version Section Depends

# Errors, warnings and pedantic notes fail; the informational notes kept are listed in the README.
lintian --pedantic --fail-on error,warning,pedantic --display-info "$deb"

#!/usr/bin/env bash
# Installs the Debian package made by scripts/package-linux.sh on this machine
# with dpkg -i, checks it as a user would meet it, and purges it again:
# both programs answer --version from /usr/bin, the desktop entry and the
# metainfo validate, and the installed window opens under Xvfb.
# Usage: scripts/check-package-linux.sh [dist/locator-writer_<version>_<arch>.deb]
# Set LOCATOR_SCREENSHOT=FILE.png to keep a picture of the window (needs import).
set -euo pipefail
cd "$(dirname "$0")/.."

deb=${1:-$(ls dist/locator-writer_*.deb | tail -n 1)}
./scripts/install-deps.sh desktop-file-utils appstream xdotool

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

installed() { dpkg-query -W -f='${binary:Package} ${db:Status-Abbrev}\n' | awk '$2 == "ii" {print $1}' | sort; }
before=$(installed)

# dpkg -i leaves the package unconfigured when a dependency is missing;
# apt-get then installs the dependencies and finishes the configuration.
$SUDO dpkg -i "$deb" || $SUDO apt-get install -f -y -qq --no-install-recommends
dpkg-query -W -f='${Status}\n' locator-writer | grep -qx "install ok installed"

# Leave the machine as it was: purge the package and whatever came with it.
added=$(comm -13 <(echo "$before") <(installed) | tr '\n' ' ')
trap '$SUDO apt-get purge -y -qq $added > /dev/null && echo "check-package-linux: purged $added"' EXIT

/usr/bin/locator-writer --version
/usr/bin/locator-cli --version
files=$(dpkg -L locator-writer)
desktop-file-validate $(grep '^/usr/share/applications/.*\.desktop$' <<< "$files")
appstreamcli validate --pedantic --no-net $(grep '^/usr/share/metainfo/.*\.xml$' <<< "$files")

# The window as the desktop starts it, on a virtual display: it must show
# within 30 s. Qt names the window class after the program.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  /usr/bin/locator-writer & pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --limit 1 --class locator-writer) || {
    echo "check-package-linux: the installed window did not show"; kill $pid; exit 1; }
  echo "check-package-linux: window shown: $(xdotool getwindowname "$window")"
  if [ -n "${LOCATOR_SCREENSHOT:-}" ]; then sleep 1; import -window root "$LOCATOR_SCREENSHOT"; fi
  kill $pid; wait $pid || true'
echo "check-package-linux: $deb installs, validates and starts"

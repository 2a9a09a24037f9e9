#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and run the tool and its demo,
# and any further packages named as arguments (the packaging scripts' tools).
# Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
  build-essential cmake pkg-config help2man
  qtbase5-dev qtbase5-dev-tools libqt5serialport5-dev
  libqt5sql5-sqlite libqt5sql5-psql libpq-dev postgresql
  clang libclang-rt-dev
  libqt5svg5 xvfb xauth fonts-wqy-microhei
  clang-format
  "$@"
)

"$(dirname "$0")/apt-install-missing.sh" "${packages[@]}"
echo "install-deps: all packages present"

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

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Remakes resources/locator-writer.ico from resources/locator-writer.svg:
# every size Windows asks for, from 16 to 256 px, each drawn from the vectors
# at its own size. The .ico is kept in the tree because the Windows builds
# (cross and MSVC) take it as it is; run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh librsvg2-bin imagemagick

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=(16 20 24 32 40 48 64 96 128 256)
pngs=()
for size in "${sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" resources/locator-writer.svg -o "$work/$size.png"
  pngs+=("$work/$size.png")
done
# Large sizes are stored as PNG inside the icon, as Windows Vista and later read them.
convert "${pngs[@]}" resources/locator-writer.ico
identify resources/locator-writer.ico

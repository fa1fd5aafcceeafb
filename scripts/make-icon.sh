#!/usr/bin/env bash
# Draws the application icon (resources/filora.png and resources/filora.ico)
# with ImageMagick: three file cards in order and a green arrow on the dark band.
set -euo pipefail
out=$(cd "$(dirname "$0")/.." && pwd)/resources
mkdir -p "$out"
convert -size 256x256 xc:none \
  -fill '#2c3e50' -draw 'roundrectangle 8,8 248,248 44,44' \
  -fill '#3498db' -draw 'roundrectangle 40,52 120,148 10,10' \
  -fill '#ecf0f1' -draw 'roundrectangle 52,40 132,136 10,10' \
  -fill '#ffffff' -draw 'roundrectangle 64,28 144,124 10,10' \
  -fill '#bdc3c7' -draw 'rectangle 80,52 128,60' -draw 'rectangle 80,72 128,80' -draw 'rectangle 80,92 116,100' \
  -fill '#2ecc71' -draw 'rectangle 56,176 164,204' -draw 'polygon 160,152 216,190 160,228' \
  -fill '#ffffff' -draw 'roundrectangle 168,40 224,96 8,8' \
  -fill '#2ecc71' -draw 'rectangle 180,52 212,60' -draw 'rectangle 180,64 212,72' -draw 'rectangle 180,76 200,84' \
  "$out/filora.png"
# The sizes Windows asks for at 100-200 %: 16/20/24/32 small, 32/40/48/64 large.
convert "$out/filora.png" -define icon:auto-resize=256,128,64,48,40,32,24,20,16 "$out/filora.ico"
for size in 16 24 32 48 64 128 256; do
  mkdir -p "$out/icons/hicolor/${size}x${size}/apps"
  convert "$out/filora.png" -resize ${size}x${size} "$out/icons/hicolor/${size}x${size}/apps/filora.png"
done

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the program's icon as PNG files with ImageMagick (qorv-viewer.svg is the same drawing, for the
# scalable icon). The PNG files are committed; run this after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 256x256 xc:none -fill '#1f5fa8' -draw "roundrectangle 12,12 243,243 40,40" \
    -fill white -draw "polygon 128,70 104,58 72,55 40,62 40,196 72,188 104,191 128,204" \
    -fill '#e8eef7' -draw "polygon 128,70 152,58 184,55 216,62 216,196 184,188 152,191 128,204" \
    -fill '#f28c28' -draw "polygon 150,100 196,130 150,160" \
    -stroke '#9bb3d1' -strokewidth 8 \
    -draw "line 58,92 108,92" -draw "line 58,116 108,116" -draw "line 58,140 108,140" -draw "line 58,164 96,164" \
    -depth 8 -strip PNG32:qorv-viewer.png
for size in 48 128; do
    convert qorv-viewer.png -resize "${size}x${size}" -depth 8 -strip "PNG32:qorv-viewer-${size}.png"
done

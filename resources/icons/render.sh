#!/usr/bin/env bash
# Renders the icon's PNGs from glintrow.svg; run after changing the drawing and commit the PNGs.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
for size in 32 48 128 256; do
    rsvg-convert --width "$size" --height "$size" glintrow.svg --output "glintrow-$size.png"
done

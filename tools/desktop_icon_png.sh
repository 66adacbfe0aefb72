#!/usr/bin/env bash
# Makes the desktop icon's 256 px PNG, for desktops that look for one beside the SVG:
#   tools/desktop_icon_png.sh     (needs rsvg-convert, Debian package librsvg2-bin)
# The PNG is kept in the tree, so that building needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")/../console/window/desktop"
rsvg-convert --width 256 --height 256 --output vexolan-256.png vexolan.svg

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's pictures of Quillbox: builds the release program, starts it in a fresh
# temporary directory on a virtual X display, works it with real key strokes and saves a PNG of
# its window for the logon panel and for each kind of page into docs/.
#   bash scripts/screenshots.sh
# Besides the packages of scripts/debian-packages.txt it needs xdotool (key strokes) and
# imagemagick (the pictures), and installs them when they are missing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/release.sh
source "$root/scripts/release.sh"
build_release_program xdotool imagemagick
start_virtual_display
export DISPLAY="$display"

data=$(mktemp -d)
(cd "$data" && exec "$program") &
quillbox=$!
trap 'kill "$quillbox" 2>/dev/null; kill "$virtual_display_server" 2>/dev/null; rm -rf "$data"' EXIT
window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$quillbox" | head -n 1)
xdotool windowfocus --sync "$window"
mkdir -p "$root/docs"

# Lets the window repaint, then saves it as a small palette PNG without metadata.
snap()
{
    sleep 1
    import -window "$window" -strip -colors 256 "PNG8:$root/docs/$1.png"
    echo "docs/$1.png"
}
keys() { xdotool key --delay 60 "$@"; }
type_text() { xdotool type --delay 20 "$1"; }

snap logon
type_text "marmalade"
keys Return
snap calendar
# From the calendar's month entry, past Return, to the notebook, where the arrow keys move
# between the pages.
keys Tab Tab
for _ in $(seq 11); do keys Right; done
snap options
for _ in $(seq 9); do keys Left; done
keys Tab
for line in "Bank: 12-3456-789" "Savings: 99-0001" "Library card: L-204518" "Gas and power: 5550172"; do
    type_text "$line"
    keys Return
done
snap text-page
keys shift+Tab Left
keys Tab
type_text "(12.5+30)*4/3"
snap calculator

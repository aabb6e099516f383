#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the release program and starts it in the caller's current directory, where its
# data files live.
#   scripts/run.sh                    on the display of this session
#   scripts/run.sh --virtual-display  on a virtual X display that only this machine can reach
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/release.sh
source "$root/scripts/release.sh"
# shellcheck disable=SC2119  # no packages beyond the list
build_release_program

if [[ "${1:-}" == "--virtual-display" ]]; then
    start_virtual_display
    cat <<MSG
Quillbox runs on the virtual display $display, which only this machine can reach. Ctrl+C ends it.
To look at it, install a VNC server and viewer (the set-up does not: sudo apt install x11vnc
tigervnc-viewer), serve the display to this machine alone and connect the viewer to it:

    x11vnc -display $display -localhost -rfbport 5900 &
    xtigervncviewer localhost:5900

or take a picture of it with ImageMagick (sudo apt install imagemagick):

    DISPLAY=$display import -window root quillbox.png
MSG
    DISPLAY="$display" "$program"
    exit $?
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    cat >&2 <<MSG
Quillbox is a desktop program, and this session has no display: neither DISPLAY nor
WAYLAND_DISPLAY is set. Either run it from a graphical session, or start it on a virtual
display that only this machine can reach:

    $0 --virtual-display
MSG
    exit 2
fi
exec "$program"

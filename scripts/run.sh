#!/usr/bin/env bash
# Builds the release program and starts it in the caller's current directory, where its
# data files live.
#   scripts/run.sh                    on the display of this session
#   scripts/run.sh --virtual-display  on a virtual X display that only this machine can reach
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLBOX_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target quillbox
program="$build/app/quillbox"

if [[ "${1:-}" == "--virtual-display" ]]; then
    # A free display number, and an X server on it that listens on a local socket only.
    number=99
    while [[ -e "/tmp/.X11-unix/X$number" || -e "/tmp/.X$number-lock" ]]; do number=$((number + 1)); done
    Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp &
    server=$!
    trap 'kill "$server" 2>/dev/null' EXIT
    for _ in $(seq 50); do [[ -e "/tmp/.X11-unix/X$number" ]] && break; sleep 0.1; done
    cat <<MSG
Quillbox runs on the virtual display :$number, which only this machine can reach. Look at it
from this machine with a VNC server bound to localhost (x11vnc -display :$number -localhost) or
take a picture of it (DISPLAY=:$number import -window root quillbox.png). Ctrl+C ends it.
MSG
    DISPLAY=":$number" "$program"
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

# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash disable=SC2034,SC2154
# Sourced by the scripts that build and run the release program: the caller sets `root` to the
# source tree, and these functions set `program` and `display` for it.
# build_release_program: installs missing Debian packages (the list, and any named as
# arguments), builds the release program into build/release and sets `program` to its path.
build_release_program()
{
    "$root/scripts/install-deps.sh" "$@"
    local build="$root/build/release"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLBOX_TESTS=OFF >/dev/null
    cmake --build "$build" --parallel "$(nproc)" --target quillbox
    program="$build/app/quillbox"
}

# start_virtual_display: starts an X server (Xvfb) on a free display number that listens on a
# local socket only, waits until it accepts clients, sets `display` to its name (":99") and
# stops the server when the calling script exits.
start_virtual_display()
{
    local number=99
    while [[ -e "/tmp/.X11-unix/X$number" || -e "/tmp/.X$number-lock" ]]; do number=$((number + 1)); done
    Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp &
    virtual_display_server=$!
    trap 'kill "$virtual_display_server" 2>/dev/null' EXIT
    for _ in $(seq 50); do [[ -e "/tmp/.X11-unix/X$number" ]] && break; sleep 0.1; done
    display=":$number"
}

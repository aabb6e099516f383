#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up and memory of Quillbox against the floor: a bare Qt program showing one empty window
# of the same size. Both are built Release and run on the offscreen platform, alternating; the
# medians of the time from launch to the first painted frame (Quillbox: its logon panel) and of
# the peak resident memory are printed with Quillbox's ratios. A third program, the same window
# with one line of text, shows the part of the time that the system's font set-up takes.
#   bash bench/startup.sh [rounds]            measure (30 rounds unless told)
#   bash bench/startup.sh --profile [runs]    a perf profile of Quillbox's start-up (20 runs)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
extra_packages=()
[[ "${1:-}" == --profile ]] && extra_packages=(linux-perf)
"$root/scripts/install-deps.sh" "${extra_packages[@]}"
build="$root/build/startup"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLBOX_TESTS=OFF -DQUILLBOX_BENCHMARKS=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target quillbox_first_paint bare_window_first_paint \
    text_window_first_paint startup_compare
programs="$build/bench/startup"

if [[ "${1:-}" != "--profile" ]]; then
    exec "$programs/startup_compare" "${1:-30}" "$programs/quillbox_first_paint" \
        "$programs/bare_window_first_paint" "$programs/text_window_first_paint"
fi

# The profile: perf samples Quillbox's runs up to their first frame; the report gives the
# share of the samples spent in each shared object, then in each function.
runs=${2:-20}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cd "$data"
export QT_QPA_PLATFORM=offscreen
"$programs/quillbox_first_paint" >/dev/null 2>&1
# shellcheck disable=SC2016 # the loop's arguments are expanded by the shell perf starts
perf record -q -F 10000 -o perf.data -- sh -c \
    'for _ in $(seq "$1"); do rm -f quillbox.lock; "$2" >/dev/null 2>&1; done' sh "$runs" "$programs/quillbox_first_paint"
report=(perf report -i perf.data --stdio -q --no-children -g none)
echo "Shared objects (share of all samples):"
"${report[@]}" --sort comm,dso 2>/dev/null | grep quillbox_first | head -16
echo "Functions:"
"${report[@]}" --sort comm,dso,symbol 2>/dev/null | grep quillbox_first | head -30

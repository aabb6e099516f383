#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Quillbox with every test, benchmark and fuzz target, runs the fuzz targets over their
# seed inputs and the tests through ctest.
#   scripts/test.sh             the ordinary build, warnings as errors
#   scripts/test.sh --sanitize  the same tests built with AddressSanitizer and UBSan
# Installs any missing Debian package first. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/test"
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBOX_WERROR=ON -DQUILLBOX_BENCHMARKS=ON)
if [[ "${1:-}" == "--sanitize" ]]; then
    build="$root/build/sanitize"
    options=(-DCMAKE_BUILD_TYPE=Debug -DQUILLBOX_WERROR=ON -DQUILLBOX_SANITIZE=ON)
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi

cmake -S "$root" -B "$build" "${options[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

# The fuzz targets need clang with libFuzzer and a build of their own; each is built and run over
# its seed inputs here (fuzz/README.md says how to fuzz for longer).
if [[ "${1:-}" != "--sanitize" ]]; then
    fuzz="$root/build/fuzz"
    CXX=clang++-14 cmake -S "$root" -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBOX_WERROR=ON \
        -DQUILLBOX_FUZZERS=ON -DQUILLBOX_WINDOW=OFF -DQUILLBOX_TESTS=OFF >/dev/null
    cmake --build "$fuzz" --parallel "$(nproc)"
    for target in calc_evaluator data_file store_protection; do
        if ! "$fuzz/fuzz/${target}_fuzzer" "$root/fuzz/corpus/$target"/* >"$fuzz/$target.log" 2>&1; then
            cat "$fuzz/$target.log" >&2
            exit 1
        fi
    done
fi

cd "$build"
ctest --output-on-failure --parallel "$(nproc)"

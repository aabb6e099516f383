#!/usr/bin/env bash
# Builds Quillbox with every test and benchmark and runs the tests through ctest.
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
cd "$build"
ctest --output-on-failure --parallel "$(nproc)"

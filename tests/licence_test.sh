#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file says under which licence it is, in its first line (after a #! line).
#   licence_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
identifier='SPDX-License-Identifier: GPL-3.0-or-later'
missing=0
while IFS= read -r -d '' file; do
    if ! head -n 2 "$file" | grep -qF "$identifier"; then
        echo "no licence line: $file" >&2
        missing=1
    fi
done < <(find . -path ./build -prune -o -path ./.git -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.h.in' -o -name '*.cmake' -o -name '*.sh' \
    -o -name CMakeLists.txt -o -path ./.ci/run \) -print0)
exit "$missing"

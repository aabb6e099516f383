#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the release program and makes its Debian package in build/release, named
# quillbox_<version>_<architecture>.deb. Install it with
#   sudo apt install /path/to/quillbox/build/release/quillbox_*.deb
# which also installs what it needs (Qt, libsodium, the Liberation fonts).
#   scripts/package.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/release.sh
source "$root/scripts/release.sh"
# shellcheck disable=SC2119  # no packages beyond the list
build_release_program
cd "$root/build/release"
cpack -G DEB

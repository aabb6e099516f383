#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package of a build with cpack and checks it as apt and a packager meet it: its
# control fields and dependencies, its files with their owners and modes, the program its desktop
# entry names, and that lintian finds no error in it (its other findings are printed).
#   package_test.sh BUILD_DIRECTORY VERSION
set -euo pipefail
build=$1
version=$2
id=org.quillbox.Quillbox

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

(cd "$build" && cpack -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1) || fail "cpack: $(cat "$scratch/cpack.log")"
deb="$scratch/quillbox_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || fail "no $deb: $(ls "$scratch")"

field() { dpkg-deb --field "$deb" "$1"; }
for expected in "Package quillbox" "Version $version" "Architecture $(dpkg --print-architecture)" \
    "Section utils" "Priority optional"; do
    [[ $(field "${expected%% *}") == "${expected#* }" ]] || fail "${expected%% *} is '$(field "${expected%% *}")'"
done
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
[[ $(field Description) == "notebook of everyday data behind a logon password"* ]] || fail "Description"
# dpkg-shlibdeps names the libraries the program links; the fonts are named by hand.
depends=$(field Depends)
for package in fonts-liberation libc6 libstdc++6 libsodium23 libqt6core6 libqt6gui6 libqt6widgets6; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done

# Every file, with owner and mode, and nothing else.
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | LC_ALL=C sort -k 3)
expected="-rwxr-xr-x root/root ./usr/bin/quillbox
-rw-r--r-- root/root ./usr/share/applications/$id.desktop
-rw-r--r-- root/root ./usr/share/doc/quillbox/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/quillbox/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/48x48/apps/$id.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/$id.svg
-rw-r--r-- root/root ./usr/share/man/man1/quillbox.1.gz
-rw-r--r-- root/root ./usr/share/metainfo/$id.metainfo.xml
-rw-r--r-- root/root ./usr/share/org.quillbox.Quillbox/quillbox.hlp"
[[ "$files" == "$expected" ]] || fail "files differ: $(diff <(echo "$expected") <(echo "$files"))"

dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/applications/$id.desktop" >"$scratch/entry"
grep -qx "TryExec=/usr/bin/quillbox" "$scratch/entry" || fail "the entry does not name /usr/bin/quillbox"
grep -q "^Exec=sh -c \"exec '/usr/bin/quillbox' --data-dir " "$scratch/entry" || fail "Exec: $(grep ^Exec "$scratch/entry")"

lintian --fail-on error --display-info "$deb" >"$scratch/lintian.log" 2>&1 || fail "lintian: $(cat "$scratch/lintian.log")"
cat "$scratch/lintian.log"
echo "$(basename "$deb"): control fields, files and desktop entry as expected; no lintian error"

#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks that every file a desktop needs is there,
# that the installed program answers --version, and that its .desktop entry starts it in the
# home directory, where it makes its settings files.
#   install_test.sh BUILD_DIRECTORY VERSION
set -euo pipefail
build=$1
version=$2
id=org.quillbox.Quillbox

scratch=$(mktemp -d)
program_pid=
cleanup() {
    if [[ -n "$program_pid" ]]; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/quillbox share/quillbox/quillbox.hlp "share/applications/$id.desktop" \
    "share/metainfo/$id.metainfo.xml" "share/icons/hicolor/scalable/apps/$id.svg" \
    "share/icons/hicolor/48x48/apps/$id.png"; do
    [[ -f "$prefix/$file" ]] || fail "$file was not installed"
done
[[ -x "$prefix/bin/quillbox" ]] || fail "the program is not executable"

answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/quillbox" --version)
[[ "$answer" == "Quillbox $version" ]] || fail "--version without a display answered '$answer'"
status=0
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/quillbox" --lock-after soon 2>&1) || status=$?
[[ $status -eq 2 && "$answer" == *"Try 'quillbox --help'"* ]] ||
    fail "a wrong --lock-after without a display ended with $status and '$answer'"

# The entry's command, as a launcher runs it: from elsewhere, with the prefix on the PATH.
home="$scratch/home"
elsewhere="$scratch/elsewhere"
mkdir "$home" "$elsewhere"
command=$(sed -n 's/^Exec=//p' "$prefix/share/applications/$id.desktop")
(
    cd "$elsewhere"
    export HOME="$home" PATH="$prefix/bin:$PATH" QT_QPA_PLATFORM=offscreen
    eval "exec $command"
) &
program_pid=$!
for _ in $(seq 300); do
    [[ -f "$home/qbxh.dat" ]] && break
    kill -0 "$program_pid" 2>/dev/null || fail "the program started from the entry ended at once"
    sleep 0.1
done
[[ -f "$home/qbxh.dat" && -f "$home/qbxg.dat" ]] || fail "the entry did not start Quillbox in the home directory"
kill -0 "$program_pid" 2>/dev/null || fail "the program started from the entry did not keep running"
echo "installed, --version answered, the entry started Quillbox in the home directory"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks of an installed Quillbox, one a run:
#   install_test.sh CHECK BUILD_DIRECTORY PREFIX
# tree            installs the build into PREFIX and checks the list of files installed
# desktop_entry   the entry names the installed program by its full path, is valid, and started as
#                 a launcher starts it keeps the data files in $XDG_DATA_HOME/quillbox
# metainfo        appstreamcli validates the metainfo without the network
# manual_page     man and groff render the manual page without a warning
# command_line    every wrong command line ends with exit status 2 and the usage error, without a
#                 display
# data_directory  --data-dir makes a missing directory owner-only and keeps the data files there
# uninstall       removes every file install_manifest.txt lists, which leaves no file in PREFIX
set -euo pipefail
check=$1
build=$2
prefix=$3
id=org.quillbox.Quillbox
program="$prefix/bin/quillbox"
entry="$prefix/share/applications/$id.desktop"

scratch=$(mktemp -d)
trap 'stop_programs; rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Programs started here, found by the data directory whose lock file names their process (a
# launcher does not say which it started). They are ended and waited for, so that none outlives
# the test.
started_in=()
stop_programs() {
    local directory pid pids=()
    for directory in "${started_in[@]}"; do
        pid=$(head -n 1 "$directory/quillbox.lock" 2>/dev/null) || continue
        [[ "$pid" =~ ^[0-9]+$ ]] && kill "$pid" 2>/dev/null && pids+=("$pid")
    done
    for pid in "${pids[@]}"; do
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    done
}

# Waits until Quillbox has made its settings files and its lock in the directory.
wait_for_data_files() {
    local directory=$1
    started_in+=("$directory")
    for _ in $(seq 300); do
        [[ -f "$directory/qbxh.dat" && -f "$directory/quillbox.lock" ]] && return 0
        sleep 0.1
    done
    fail "no data files appeared in $directory"
}

mode() { stat -c %a "$1"; }

# The data files are private: the directory was made for them, and every file is the user's alone.
expect_private_data_directory() {
    local directory=$1 file
    [[ $(mode "$directory") == 700 ]] || fail "$directory has mode $(mode "$directory"), not 700"
    for file in "$directory"/qbxg.dat "$directory"/qbxh.dat; do
        [[ $(mode "$file") == 600 ]] || fail "$file has mode $(mode "$file"), not 600"
    done
}

no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

case "$check" in
tree)
    rm -rf "$prefix"
    cmake --install "$build" --prefix "$prefix" >/dev/null
    cp "$build/install_manifest.txt" "$prefix.manifest"
    expected="bin/quillbox
share/applications/$id.desktop
share/doc/quillbox/changelog.gz
share/doc/quillbox/copyright
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/scalable/apps/$id.svg
share/man/man1/quillbox.1.gz
share/metainfo/$id.metainfo.xml
share/$id/quillbox.hlp"
    installed=$(cd "$prefix" && find . -type f -printf '%P\n' | LC_ALL=C sort)
    [[ "$installed" == "$expected" ]] || fail "installed files differ: $(diff <(echo "$expected") <(echo "$installed"))"
    [[ -x "$program" ]] || fail "the program is not executable"
    [[ $(LC_ALL=C sort "$prefix.manifest") == $(echo "$expected" | sed "s|^|$prefix/|") ]] ||
        fail "install_manifest.txt does not list exactly the installed files"
    ;;

desktop_entry)
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    [[ $(sed -n 's/^TryExec=//p' "$entry") == "$program" ]] || fail "TryExec does not name $program"
    [[ "$exec_line" == "sh -c \"exec '$program' --data-dir "* ]] || fail "Exec does not name $program: $exec_line"
    report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
    # It prints warnings and hints but ends with 0 for them.
    [[ -z "$report" ]] || fail "desktop-file-validate: $report"

    # As a launcher starts it right after an install: the prefix is not on PATH, and the working
    # directory is elsewhere; once with XDG_DATA_HOME unset, once with it set.
    home="$scratch/home"
    elsewhere="$scratch/elsewhere"
    mkdir -p "$home" "$elsewhere"
    launch() {
        (cd "$elsewhere" && env "$@" HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen gio launch "$entry")
    }
    launch -u XDG_DATA_HOME
    wait_for_data_files "$home/.local/share/quillbox"
    expect_private_data_directory "$home/.local/share/quillbox"
    launch XDG_DATA_HOME="$scratch/data home"
    wait_for_data_files "$scratch/data home/quillbox"
    [[ -z $(ls -A "$elsewhere") ]] || fail "the working directory of the launcher got files"
    ;;

metainfo)
    appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
    ;;

manual_page)
    page="$prefix/share/man/man1/quillbox.1.gz"
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l failed: $warnings"
    [[ -z "$warnings" ]] || fail "man -l warns: $warnings"
    warnings=$(zcat "$page" | groff -ww -man -Tutf8 -z 2>&1) || fail "groff failed: $warnings"
    [[ -z "$warnings" ]] || fail "groff warns: $warnings"
    text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
    for section in SYNOPSIS OPTIONS "DATA DIRECTORY" "IDLE LOCK" PROTECTION "EXIT STATUS" FILES EXAMPLES; do
        grep -q "^$section\$" <<<"$text" || fail "the manual page has no section $section"
    done
    # Its paths may break after a slash (\:).
    zcat "$page" | sed 's/\\://g' | grep -qF "$prefix/share/$id/quillbox.hlp" ||
        fail "the manual page does not name the installed help file"
    ;;

command_line)
    mkdir "$scratch/cwd"
    touch "$scratch/file"
    # Each line is one command line, its arguments separated by '|'.
    while IFS='|' read -r -a arguments; do
        status=0
        (cd "$scratch/cwd" && "${no_display[@]}" "$program" "${arguments[@]}" >"$scratch/out" 2>"$scratch/err") ||
            status=$?
        what="quillbox ${arguments[*]}"
        [[ $status -eq 2 ]] || fail "$what ended with $status: $(cat "$scratch/err")"
        [[ ! -s "$scratch/out" ]] || fail "$what wrote to standard output"
        grep -q "^quillbox: " "$scratch/err" || fail "$what said: $(cat "$scratch/err")"
        [[ -z $(ls -A "$scratch/cwd") ]] || fail "$what left files behind"
    done <<LINES
--bogus
-bogus
--lock-after
--lock-after|soon
stray
--lock-after|5|stray
-platform
-platform|offscreen|--frobnicate
--data-dir
--data-dir=
--data-dir|$scratch/file
--data-dir|$scratch/file/below
LINES
    for option in --bogus --lock-after stray; do
        message=$("${no_display[@]}" "$program" "$option" 2>&1) || true
        [[ "$message" == *"Try 'quillbox --help' for more information." ]] || fail "quillbox $option said: $message"
    done
    [[ $("${no_display[@]}" "$program" --version) == "Quillbox "* ]] || fail "--version without a display"
    "${no_display[@]}" "$program" --help | grep -q -- "--data-dir <directory>" || fail "--help without a display"
    ;;

data_directory)
    mkdir "$scratch/cwd"
    (cd "$scratch/cwd" && exec "$program" -platform offscreen --data-dir "new/data") &
    wait_for_data_files "$scratch/cwd/new/data"
    expect_private_data_directory "$scratch/cwd/new/data"
    [[ $(mode "$scratch/cwd/new") == 700 ]] || fail "a directory made on the way is not owner-only"
    [[ $(ls -A "$scratch/cwd") == new ]] || fail "files went to the working directory"
    ;;

uninstall)
    xargs -d '\n' rm -f <"$prefix.manifest"
    left=$(find "$prefix" -type f)
    [[ -z "$left" ]] || fail "left after uninstalling: $left"
    rm -rf "$prefix" "$prefix.manifest"
    ;;

*)
    fail "unknown check $check"
    ;;
esac
echo "$check: passed"

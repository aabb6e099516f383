# SPDX-License-Identifier: GPL-3.0-or-later
# Run by `cmake --install` (see CMakeLists.txt): makes the files that depend on this installation
# and installs them. The desktop entry names the program by its full path, so that the menu starts
# it whatever PATH holds, and the manual page names the installed files; both are configured with
# the places of the prefix being installed to. The manual page and the package's changelog are
# compressed as Debian wants them (gzip -9n: no name, no time stamp, so the same bytes each time).
foreach(place BINDIR DATADIR MANDIR HELPDIR)
    cmake_path(ABSOLUTE_PATH QUILLBOX_${place} BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
               OUTPUT_VARIABLE installed_${place})
endforeach()
set(QUILLBOX_PROGRAM "${installed_BINDIR}/quillbox")
# The manual page may break a long path after any slash (\: is an invisible break point of roff).
string(REPLACE "/" "/\\:" QUILLBOX_HELP_FILE "${installed_HELPDIR}/quillbox.hlp")
string(REPLACE "/" "/\\:" QUILLBOX_DESKTOP_ENTRY "${installed_DATADIR}/applications/org.quillbox.Quillbox.desktop")

# One staging directory a prefix, so that installs into different prefixes at once do not meet.
string(MD5 prefix_key "${CMAKE_INSTALL_PREFIX}")
set(staging "${QUILLBOX_STAGING_DIR}/${prefix_key}")
configure_file("${QUILLBOX_SOURCE_DIR}/org.quillbox.Quillbox.desktop.in" "${staging}/org.quillbox.Quillbox.desktop"
               @ONLY)
configure_file("${QUILLBOX_SOURCE_DIR}/quillbox.1.in" "${staging}/quillbox.1" @ONLY)
configure_file("${QUILLBOX_SOURCE_DIR}/changelog.in" "${staging}/changelog" @ONLY)
execute_process(COMMAND gzip -9nf --keep quillbox.1 changelog WORKING_DIRECTORY "${staging}"
                COMMAND_ERROR_IS_FATAL ANY)

file(INSTALL "${staging}/org.quillbox.Quillbox.desktop" DESTINATION "${installed_DATADIR}/applications")
file(INSTALL "${staging}/quillbox.1.gz" DESTINATION "${installed_MANDIR}/man1")
file(INSTALL "${staging}/changelog.gz" DESTINATION "${installed_DATADIR}/doc/quillbox")

# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by `cpack -G DEB` in a Release build (scripts/package.sh). It holds what
# `cmake --install` puts under /usr; its dependencies are those dpkg-shlibdeps finds for the
# program (Qt, libsodium, the C++ runtime) and the fonts the window asks for.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillbox)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${QUILLBOX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "notebook of everyday data behind a logon password")
# CPack writes each line of the long description as a line of the control file, which should be
# at most 80 characters wide.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Quillbox keeps the things you look up every day behind a logon password:"
    "nine pages of free text (accounts, phone numbers, passwords, addresses,"
    "dates, to-dos, e-mail, notes and miscellany), a month calendar and a"
    "calculator that works out typed expressions."
    ""
    "Every page is kept in a file of its own, enciphered against casual eyes,"
    "or encrypted with a key made from a password once Protection is turned on"
    "(libsodium). Quillbox locks itself when left alone, and works with the"
    "keyboard alone and with a screen reader. Started from the menu, it keeps"
    "its data files in ~/.local/share/quillbox.")
# The files of a package are under /usr, and the desktop entry must name /usr/bin/quillbox:
# installing with DESTDIR keeps the prefix /usr while the files go to the staging directory.
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
# The package installs the one component every install rule belongs to (the top CMakeLists.txt).
# Naming it makes that install keep its list of files in install_manifest_quillbox.txt, so that
# making a package never overwrites the install_manifest.txt of a `cmake --install`, which users
# uninstall by.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};quillbox;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUILLBOX_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

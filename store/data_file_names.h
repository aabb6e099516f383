// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

namespace quillbox::store {

// The data files of a directory, in the current directory: one for each of the nine text pages,
// in page order, then the tab names (one a line) and the settings.
inline constexpr int PageFileCount = 9;
inline constexpr std::array<const char*, PageFileCount> PageFileNames{
    "qbxa.dat", "qbxb.dat", "qbxc.dat", "qbxd.dat", "qbxe.dat", "qbxf.dat", "qbxi.dat", "qbxj.dat", "qbxk.dat",
};
inline constexpr char TabNameFileName[] = "qbxg.dat";
inline constexpr char SettingsFileName[] = "qbxh.dat";

// The tab names of a fresh tab-name file, in page order.
inline constexpr std::array<const char*, PageFileCount> DefaultTabNames{
    "Accounts", "Phone #s", "Passwords", "Address", "Dates", "To Do", "Email", "Notes", "Misc.",
};

} // namespace quillbox::store

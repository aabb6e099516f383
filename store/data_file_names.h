#pragma once

namespace quillbox::store {

// The two data files beside the page files (whose names stand in the page table of app/), in
// the current directory: the tab names, one a line, and the settings.
inline constexpr char TabNameFileName[] = "qbxg.dat";
inline constexpr char SettingsFileName[] = "qbxh.dat";

} // namespace quillbox::store

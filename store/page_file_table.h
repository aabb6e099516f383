#pragma once

#include <array>

class TForm1;
namespace ui {
class Memo;
}

namespace quillbox::store {

// Binds each text page to its memo and its data file in the current directory.
struct PageFileEntry
{
    ui::Memo* TForm1::*memo;
    const char* fileName;
};

// Indexed by page number - TForm1::FirstTextPage.
extern const std::array<PageFileEntry, 9> PageFileTable;

// The two data files beside the page files: the tab names, one a line, and the settings.
inline constexpr char TabNameFileName[] = "qbxg.dat";
inline constexpr char SettingsFileName[] = "qbxh.dat";

} // namespace quillbox::store

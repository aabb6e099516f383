// SPDX-License-Identifier: GPL-3.0-or-later
// options/ — the tab names and settings as the window shows them, their load at start-up
// (CheckOptions), and the Options page. The files themselves belong to the data directory
// (store/data_directory.h).
#pragma once

#include "app/main_window.h"
#include "store/data_directory.h"

#include <QStringList>

#include <cstddef>
#include <vector>

namespace quillbox::options {

inline constexpr std::size_t MinPasswordBytes = quillbox::store::DataDirectory::MinPlainPasswordBytes;
inline constexpr std::size_t MaxPasswordBytes = quillbox::store::DataDirectory::MaxPlainPasswordBytes;
inline constexpr std::size_t MaxFontFaceBytes = 31;
// Only the first four characters of the font-size line are read.
inline constexpr std::size_t FontSizeChars = 4;
inline constexpr int DefaultFontSize = 10;

// The settings in force: read from their file, or written there from the defaults when there is
// none, and the logon password of a plain directory taken from them, which is known only once they
// are in place. Throws FileError.
void loadSettings(TForm1& window);

// The memos of the text pages, which take the page font.
std::vector<ui::Memo*> fontMemos(const TForm1& window);

// Sets the captions of the text pages from tab names, one a line; a page without a line gets an
// empty caption, and lines after the last page name nothing.
void setTabCaptions(TForm1& window, const QStringList& names);

} // namespace quillbox::options

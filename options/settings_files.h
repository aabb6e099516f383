// options/ — the tab-name and settings files, their load at start-up, and the Options page.
#pragma once

#include "app/main_window.h"
#include "store/data_file_names.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

namespace quillbox::options {

// One caption a line, for pages FirstTextPage onwards.
inline const QString TabNameFile = QLatin1String(quillbox::store::TabNameFileName);
inline const QString SettingsFile = QLatin1String(quillbox::store::SettingsFileName);

// Lines of the settings file.
enum SettingsLine {
    PasswordLine = 0,
    ReservedLine = 1,
    FontNameLine = 2,
    FontSizeLine = 3,
};

inline constexpr std::size_t MinPasswordBytes = 3;
inline constexpr std::size_t MaxPasswordBytes = 10;
inline constexpr std::size_t MaxFontFaceBytes = 31;
// Only the first four characters of the font-size line are read.
inline constexpr std::size_t FontSizeChars = 4;
inline constexpr int DefaultFontSize = 10;

// The memos of the text pages, which take the page font.
std::vector<ui::Memo*> fontMemos(const TForm1& window);

// Sets the captions of the text pages from tab names, one a line; a page without a line gets an
// empty caption, and lines after the last page name nothing.
void setTabCaptions(TForm1& window, const QStringList& names);

// The lines of the settings file with one line replaced; a list too short for it is lengthened
// by empty lines.
QStringList withSettingsLine(QStringList lines, SettingsLine line, const QString& text);

// Why no password is accepted in a run whose settings file could not be read or created: said
// at start-up and again at every logon attempt of that run.
inline QString noPasswordReason()
{
    return QStringLiteral("No password can be accepted in this run, because the settings file %1, which holds the "
                          "password, could not be read or created. Make that file readable, or this folder "
                          "writable, then start Quillbox again")
        .arg(SettingsFile);
}

} // namespace quillbox::options

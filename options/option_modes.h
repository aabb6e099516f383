// The modes of the Options page, shared by the page's handlers in options/.
#pragma once

#include "app/main_window.h"

#include <QApplication>
#include <QSize>
#include <QString>

namespace quillbox::options {

// Values of OptionMode.
enum Mode : short {
    Idle = 0,
    NewPassword = 1,
    RenameTabs = 2,
    ProtectionMode = 3,
};

// Save's caption and size outside the protection mode, which gives it a wider caption.
inline const QString SaveCaption = QStringLiteral("Save");
inline constexpr QSize SaveSize{49, 25};

// Opens a mode: the option buttons give way to the mode's directions and its Save and Cancel.
// Return stays disabled while the mode is open.
void openMode(TForm1& w, Mode mode);
// Back to the general directions; the parked controls are hidden and the focus goes back to the
// button that opened the mode.
void closeMode(TForm1& w);

// Shows the busy cursor for as long as it lives, while a key is derived from a password.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Save in the protection mode: protects or unprotects the directory with the password typed.
// Returns whether the mode is done; a wrong password leaves it open for another try.
bool saveProtection(TForm1& w);

// Reads the tab names into the captions of the text pages, or creates the tab-name file with the
// default names when it is missing.
void loadTabNames(TForm1& w);

// Whether the typed password opens the data: an empty text when it does, otherwise the message
// for the user. In a protected directory it opens the key file and then reads the tab names and
// the page on show, which the last Return emptied.
QString logonRefusal(TForm1& w, const QString& typed);

// Behind the logon panel of a protected directory nothing secret stays in memory: the nine text
// pages are emptied and the keys wiped. An unprotected directory keeps its pages.
void lockData(TForm1& w);

} // namespace quillbox::options

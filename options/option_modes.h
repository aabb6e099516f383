// The modes of the Options page, shared by the page's handlers in options/.
#pragma once

#include "app/main_window.h"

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

} // namespace quillbox::options

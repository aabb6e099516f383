// SPDX-License-Identifier: GPL-3.0-or-later
// The modes of the Options page and the layouts they show, shared by the page's handlers in
// options/.
#pragma once

#include "app/main_window.h"

#include <QStringList>

namespace quillbox::options {

// Values of OptionMode.
enum Mode : short {
    Idle = 0,
    NewPassword = 1,
    RenameTabs = 2,
    ProtectionMode = 3,
};

// Values of OptionForm: what the page shows. A mode shows one of its forms, chosen by the state of
// the data directory as it opens.
enum Form : short {
    GeneralDirections = 0,
    PlainNewPassword,     // the password the settings file keeps
    ProtectedNewPassword, // the current password, then the new one twice
    TabNames,
    Protect,       // a new password typed twice
    Unprotect,     // the current password
    FinishProtect, // a Protect that stopped half-way
};

// What Save did in a form: nothing yet (a refusal; the form stays open for another try), or done,
// with the files that could not be converted, each a sentence for the error box.
struct Saved
{
    bool done = false;
    QStringList blocked;
};

// Opens a form: the option buttons give way to its directions, its password boxes, emptied, and
// its Save and Cancel; its first box takes the focus, or Save when it has none. Enter in a box
// presses Save and Escape presses Cancel. Return stays disabled while the mode is open.
void openForm(TForm1& w, Form form);
// Back to the general directions; the parked controls are hidden, the password boxes emptied,
// and the focus goes back to the button that opened the mode.
void closeMode(TForm1& w);
// Empties every password box of the page, with the edit's undo history, which would keep what was
// typed.
void forgetTypedPasswords(TForm1& w);
// A refusal of a password: the plain message box, the form's boxes emptied and its first one
// focused for another try.
Saved refusePassword(TForm1& w, const QString& message);

// Save in the forms of options/options_page.cpp and options/protection_page.cpp.
Saved savePlainPassword(TForm1& w);
Saved saveTabNames(TForm1& w);
Saved changeProtectedPassword(TForm1& w);
Saved protect(TForm1& w);
Saved unprotect(TForm1& w);
Saved finishProtect(TForm1& w);

} // namespace quillbox::options

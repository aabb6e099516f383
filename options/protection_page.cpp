// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "options/option_modes.h"
#include "options/settings_files.h"
#include "store/data_directory.h"
#include "ui/busy_cursor.h"
#include "ui/dialogs.h"
#include "ui/edit.h"

#include <functional>

namespace {

using namespace quillbox::options;
using quillbox::store::DataDirectory;

// Runs a step of protection under the busy cursor, then the window's side of it: a refusal is
// told and leaves the form open; otherwise the settings in force are read again, as the step may
// have written the password line, and the message says what was done, unless files could not be
// converted, which the error box names instead.
Saved runStep(TForm1& w, const std::function<DataDirectory::ProtectionOutcome()>& step, const QString& done)
{
    DataDirectory::ProtectionOutcome outcome;
    {
        const ui::BusyCursor busy;
        outcome = step();
    }
    if (outcome.refusal)
        return refusePassword(w, *outcome.refusal);
    loadSettings(w);
    if (outcome.blocked.isEmpty())
        ui::dialogs().message(done);
    return {true, std::move(outcome.blocked)};
}

const QString ProtectedMessage = QStringLiteral("The pages and tab names are protected.");

} // namespace

namespace quillbox::options {

// The key file proves the password from then on: Protect empties the settings' password line, so
// the logon password of the plain directory is gone with it.
Saved protect(TForm1& w)
{
    return runStep(
        w, [&w] { return w.Directory->protect(w.ProtectionEdit->text(), w.ProtectionConfirmEdit->text()); },
        ProtectedMessage);
}

// Unprotect writes the password line again, which the logon compares with from then on.
Saved unprotect(TForm1& w)
{
    return runStep(
        w, [&w] { return w.Directory->unprotect(w.CurrentPasswordEdit->text()); },
        QStringLiteral("The pages and tab names are no longer protected."));
}

// The data key is held while the user is logged on, so finishing needs no password.
Saved finishProtect(TForm1& w)
{
    return runStep(
        w, [&w] { return w.Directory->finishConversion({}); }, ProtectedMessage);
}

Saved changeProtectedPassword(TForm1& w)
{
    return runStep(
        w,
        [&w] {
            return w.Directory->changePassword(w.CurrentPasswordEdit->text(), w.PasswordEdit->text(),
                                               w.PasswordConfirmEdit->text());
        },
        QStringLiteral("The new password is in effect now."));
}

} // namespace quillbox::options

void TForm1::ProtectionButtonClick()
{
    // A plain directory is protected with a new password; a protected one is unprotected, unless a
    // Protect stopped half-way, which is finished first.
    openForm(*this, !Directory->isProtected() ? Protect : Directory->canUnprotect() ? Unprotect : FinishProtect);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "app/page_table.h"
#include "app/window_lock.h"
#include "options/settings_files.h"
#include "store/data_directory.h"
#include "ui/busy_cursor.h"
#include "ui/dialogs.h"
#include "ui/dispatcher.h"
#include "ui/edit.h"
#include "ui/error.h"
#include "ui/memo.h"
#include "ui/notebook.h"

#include <QFrame>

#include <array>
#include <optional>

namespace {

using quillbox::store::DataDirectory;

// What a logon may find under way, and the question that asks whether to finish it; none for a new
// password whose data key is not yet on every file, as the user chose it already.
struct UnderWay
{
    DataDirectory::Conversion conversion;
    const char* question;
};
constexpr std::array<UnderWay, 3> UnderWays{{
    {DataDirectory::Conversion::Protecting,
     "Protecting the pages did not finish: some are still in the ordinary format. Finish it now?"},
    {DataDirectory::Conversion::Unprotecting,
     "Unprotecting the pages did not finish: some are still protected. Finish it now?"},
    {DataDirectory::Conversion::ChangingKey, nullptr},
}};

// Finishes what the logon found under way, with the password it was made with; No leaves it as it
// is, every file still readable, for the Protection mode to finish. Files that could not be
// converted are named in the error box.
void finishConversion(TForm1& w, const QString& typed)
{
    const DataDirectory::Conversion found = w.Directory->conversionUnderWay();
    for (const UnderWay& underWay : UnderWays) {
        if (underWay.conversion != found)
            continue;
        if (underWay.question && !ui::dialogs().question(QLatin1String(underWay.question)))
            return;
        DataDirectory::ProtectionOutcome outcome;
        {
            const ui::BusyCursor busy;
            outcome = w.Directory->finishConversion(typed);
        }
        if (outcome.refusal) {
            ui::dialogs().message(*outcome.refusal);
            return;
        }
        // A Protect empties the settings' password line and an Unprotect writes it again.
        quillbox::options::loadSettings(w);
        if (!outcome.blocked.isEmpty())
            throw ui::Error(outcome.blocked.join(QStringLiteral(".\n")));
        return;
    }
}

// What the last lock left behind the panel comes back: the tab names and the page on show of a
// protected directory, which the lock emptied, are read again; a page whose text could not be
// saved at the lock keeps that text and is saved now, so that its error shows again.
void reopenData(TForm1& w)
{
    const int page = w.TabbedNotebook1->pageIndex();
    ui::Memo* memo = w.pageMemo(page);
    if (memo && memo->changed() && memo->editedSinceStored())
        ui::runHandler([&w] { w.SaveMemoBtnClick(); });
    if (!w.Directory->unlocked())
        return;
    // A file that does not open is reported by name; the logon goes on.
    ui::runHandler([&w] { quillbox::options::setTabCaptions(w, w.Directory->loadTabNames()); });
    if (memo && !memo->editedSinceStored() && quillbox::store::fileExists(w.pageFileName(page)))
        ui::runHandler([&w, page] { w.LoadPageFile(page); });
}

} // namespace

void TForm1::BitBtn1Click()
{
    // A logon typed ahead of the panel's first frame finds the window complete too.
    completeStartUp();
    // Kept for a conversion the logon finds under way, which goes on with the same password.
    const QString typed = Edit1->text();
    std::optional<QString> refusal;
    {
        const ui::BusyCursor busy;
        refusal = Directory->logOn(typed, LogonPasswordKnown ? std::optional<QString>(LogonPassword) : std::nullopt);
    }
    if (!refusal) {
        // The password does not stay behind: once locked again, the window opens only to a
        // password typed anew. setText, as clear() would keep it in the edit's undo history.
        Edit1->setText(QString());
        Panel1->hide();
        quillbox::app::unsealWindow(*this);
        TabbedNotebook1->setFocus(Qt::OtherFocusReason);
        // After every logon the notebook's help context is the calendar's, whatever page is in front.
        TabbedNotebook1->setHelpContext(quillbox::app::PageTable[CalendarPage].selectedHelpContext);
        // First, so that the page saved or read next meets its file as the conversion left it.
        ui::runHandler([this, &typed] { finishConversion(*this, typed); });
        reopenData(*this);
        return;
    }
    ui::dialogs().message(*refusal);
    Edit1->setText(QString());
    Edit1->setFocus(Qt::OtherFocusReason);
}

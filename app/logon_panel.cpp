#include "app/main_window.h"

#include "app/page_table.h"
#include "app/window_lock.h"
#include "options/settings_files.h"
#include "store/data_directory.h"
#include "ui/busy_cursor.h"
#include "ui/dialogs.h"
#include "ui/dispatcher.h"
#include "ui/edit.h"
#include "ui/memo.h"
#include "ui/notebook.h"

#include <QFrame>

#include <optional>

namespace {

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
    std::optional<QString> refusal;
    {
        const ui::BusyCursor busy;
        refusal =
            Directory->logOn(Edit1->text(), LogonPasswordKnown ? std::optional<QString>(LogonPassword) : std::nullopt);
    }
    if (!refusal) {
        // The password does not stay behind: once locked again, the window opens only to a
        // password typed anew.
        Edit1->clear();
        Panel1->hide();
        quillbox::app::unsealWindow(*this);
        TabbedNotebook1->setFocus(Qt::OtherFocusReason);
        // After every logon the notebook's help context is the calendar's, whatever page is in front.
        TabbedNotebook1->setHelpContext(quillbox::app::PageTable[CalendarPage].selectedHelpContext);
        reopenData(*this);
        return;
    }
    ui::dialogs().message(*refusal);
    Edit1->clear();
    Edit1->setFocus(Qt::OtherFocusReason);
}

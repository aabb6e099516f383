// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "app/page_table.h"
#include "app/window_lock.h"
#include "store/data_directory.h"
#include "ui/dispatcher.h"
#include "ui/edit.h"
#include "ui/memo.h"
#include "ui/notebook.h"

#include <QFrame>

namespace {

// The notebook takes the page's help context, then selecting it does what the page table says.
// A text page without a file keeps its text, and the help context stays as the page before set it.
void selectPage(TForm1& window, int page)
{
    const quillbox::app::PageFacts& facts = quillbox::app::PageTable[page];
    if (facts.isTextPage() && !quillbox::store::fileExists(window.pageFileName(page)))
        return;
    window.TabbedNotebook1->setHelpContext(facts.selectedHelpContext);
    facts.select(window, page);
}

// Behind the logon panel of a protected directory nothing secret stays in memory: the text pages
// are emptied, with their undo history, and the keys wiped. Only a page whose text could not be
// saved keeps it, so that nothing is lost. An unprotected directory keeps its pages.
void lockData(TForm1& window)
{
    if (!window.Directory->unlocked())
        return;
    for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page) {
        ui::Memo* memo = window.pageMemo(page);
        if (memo->changed() && memo->editedSinceStored())
            continue;
        memo->clearLines();
        memo->markStored();
    }
    // The scratch list holds the deciphered lines of the last file read.
    window.TempMemo->clearLines();
    window.Directory->lock();
}

} // namespace

void TForm1::TabbedNotebook1Change(int, bool&)
{
    // The page being left is saved as its Save button would save it; the call is direct so that
    // a failed save stops the change of page.
    SaveMemoBtnClick();
    const int page = TabbedNotebook1->pageIndex();
    if (const quillbox::app::PageSelection leave = quillbox::app::PageTable[page].leave)
        leave(*this, page);
}

void TForm1::TabbedNotebook1Click()
{
    selectPage(*this, TabbedNotebook1->pageIndex());
}

void TForm1::TabbedNotebook1Enter()
{
    if (TabbedNotebook1->pageIndex() == CalendarPage)
        selectPage(*this, CalendarPage);
}

void TForm1::ReturnBtnClick()
{
    // The lock always locks. A page on show that cannot be saved keeps its text behind the panel,
    // still marked as changed, and its error shows once the panel is up, then again after the
    // next logon; nobody can read the page meanwhile.
    quillbox::app::closeDialogs(*this);
    const std::optional<QString> unsaved = ui::runHandlerKeepingError([this] { SaveMemoBtnClick(); });
    // Sealed before the pages are emptied, so that assistive technology is not told what left them.
    quillbox::app::sealWindow(*this);
    lockData(*this);
    Panel1->show();
    Panel1->raise();
    Edit1->setFocus(Qt::OtherFocusReason);
    if (unsaved)
        ui::showError(*unsaved);
}

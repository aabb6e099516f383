#include "app/main_window.h"

#include "app/page_table.h"
#include "app/window_lock.h"
#include "options/option_modes.h"
#include "store/file_io.h"
#include "ui/edit.h"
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

} // namespace

void TForm1::TabbedNotebook1Change(int, bool&)
{
    // The page being left is saved as its Save button would save it; the call is direct so that
    // a failed save stops the change of page.
    SaveMemoBtnClick();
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
    quillbox::app::closeDialogs(*this);
    SaveMemoBtnClick();
    quillbox::options::lockData(*this);
    quillbox::app::sealWindow(*this);
    Panel1->show();
    Panel1->raise();
    Edit1->setFocus(Qt::OtherFocusReason);
}

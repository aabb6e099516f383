#include "app/main_window.h"

#include "store/file_io.h"
#include "ui/edit.h"
#include "ui/notebook.h"

#include <QFrame>

#include <array>

namespace {

// What selecting a page does to the notebook's help context, indexed by page number; a text
// page sets it only when its file exists.
constexpr std::array<int, TForm1::PageCount> SelectedHelpContext{11, 22, 33, 33, 33, 33, 33, 33, 33, 33, 33, 44};

} // namespace

void TForm1::TabbedNotebook1Change(int, bool&)
{
    // The page being left is saved as its Save button would save it; the call is direct so that
    // a failed save stops the change of page.
    SaveMemoBtnClick();
}

void TForm1::TabbedNotebook1Click()
{
    const int page = TabbedNotebook1->pageIndex();
    if (pageMemo(page)) {
        if (!quillbox::store::fileExists(pageFileName(page)))
            return;
        TabbedNotebook1->setHelpContext(SelectedHelpContext[page]);
        LoadPageFile(page);
        return;
    }
    TabbedNotebook1->setHelpContext(SelectedHelpContext[page]);
    if (page == CalendarPage)
        CalendarEdit->setFocus(Qt::OtherFocusReason);
    if (page == OptionsPage)
        RestoreGenDirs();
}

void TForm1::TabbedNotebook1Enter()
{
    if (TabbedNotebook1->pageIndex() != CalendarPage)
        return;
    TabbedNotebook1->setHelpContext(SelectedHelpContext[CalendarPage]);
    CalendarEdit->setFocus(Qt::OtherFocusReason);
}

void TForm1::ReturnBtnClick()
{
    SaveMemoBtnClick();
    Panel1->show();
    Panel1->raise();
    // Locked means locked: no key reaches the pages behind the panel until the next logon.
    TabbedNotebook1->setEnabled(false);
    Edit1->setFocus(Qt::OtherFocusReason);
}

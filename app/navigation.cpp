#include "app/main_window.h"

#include "options/option_modes.h"
#include "store/file_io.h"
#include "ui/edit.h"
#include "ui/notebook.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <array>

namespace {

constexpr int CalendarHelpContext = 11;
constexpr int CalculatorHelpContext = 22;
constexpr int TextPageHelpContext = 33;
constexpr int OptionsHelpContext = 44;

void focusCalendarEntry(TForm1& window)
{
    window.TabbedNotebook1->setHelpContext(CalendarHelpContext);
    window.CalendarEdit->setFocus(Qt::OtherFocusReason);
}

void selectCalendarPage(TForm1& window, int)
{
    focusCalendarEntry(window);
}

void selectCalculatorPage(TForm1& window, int)
{
    window.TabbedNotebook1->setHelpContext(CalculatorHelpContext);
}

// A text page is read again from its file on every selection; without a file it keeps its text
// and the help context stays as the page before set it.
void selectTextPage(TForm1& window, int page)
{
    if (!quillbox::store::fileExists(window.pageFileName(page)))
        return;
    window.TabbedNotebook1->setHelpContext(TextPageHelpContext);
    window.LoadPageFile(page);
}

void selectOptionsPage(TForm1& window, int)
{
    window.TabbedNotebook1->setHelpContext(OptionsHelpContext);
    window.RestoreGenDirs();
}

// What selecting each page does, indexed by page number.
using PageSelection = void (*)(TForm1&, int page);
constexpr std::array<PageSelection, TForm1::PageCount> SelectPage{
    selectCalendarPage, selectCalculatorPage, selectTextPage, selectTextPage, selectTextPage, selectTextPage,
    selectTextPage,     selectTextPage,       selectTextPage, selectTextPage, selectTextPage, selectOptionsPage,
};

// A selection left in the window would stay on offer to other programs (the X selection) while
// the window is locked.
void dropSelections(TForm1& window)
{
    for (QPlainTextEdit* text : window.findChildren<QPlainTextEdit*>()) {
        QTextCursor cursor = text->textCursor();
        cursor.clearSelection();
        text->setTextCursor(cursor);
    }
    for (QLineEdit* edit : window.findChildren<QLineEdit*>())
        edit->deselect();
    if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard->ownsSelection())
        clipboard->clear(QClipboard::Selection);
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
    const int page = TabbedNotebook1->pageIndex();
    SelectPage[page](*this, page);
}

void TForm1::TabbedNotebook1Enter()
{
    if (TabbedNotebook1->pageIndex() == CalendarPage)
        focusCalendarEntry(*this);
}

void TForm1::ReturnBtnClick()
{
    SaveMemoBtnClick();
    dropSelections(*this);
    quillbox::options::lockData(*this);
    Panel1->show();
    Panel1->raise();
    // Locked means locked: no key reaches the pages behind the panel until the next logon.
    TabbedNotebook1->setEnabled(false);
    Edit1->setFocus(Qt::OtherFocusReason);
}

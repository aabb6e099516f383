#include "app/main_window.h"

#include "app/page_table.h"
#include "app/window_lock.h"
#include "options/option_modes.h"
#include "ui/dialogs.h"
#include "ui/edit.h"
#include "ui/notebook.h"

#include <QFrame>

void TForm1::BitBtn1Click()
{
    // A logon typed ahead of the panel's first frame finds the window complete too.
    completeStartUp();
    const QString refusal = quillbox::options::logonRefusal(*this, Edit1->text());
    if (refusal.isEmpty()) {
        // The password does not stay behind: once locked again, the window opens only to a
        // password typed anew.
        Edit1->clear();
        Panel1->hide();
        quillbox::app::unsealWindow(*this);
        TabbedNotebook1->setFocus(Qt::OtherFocusReason);
        // After every logon the notebook's help context is the calendar's, whatever page is in front.
        TabbedNotebook1->setHelpContext(quillbox::app::PageTable[CalendarPage].selectedHelpContext);
        return;
    }
    ui::dialogs().message(refusal);
    Edit1->clear();
    Edit1->setFocus(Qt::OtherFocusReason);
}

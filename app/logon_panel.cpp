#include "app/main_window.h"

#include "options/option_modes.h"
#include "ui/dialogs.h"
#include "ui/edit.h"
#include "ui/notebook.h"

#include <QFrame>

namespace {
// The notebook's help context after every logon, whatever page is in front.
constexpr int LogonHelpContext = 11;
} // namespace

void TForm1::BitBtn1Click()
{
    const QString refusal = quillbox::options::logonRefusal(*this, Edit1->text());
    if (refusal.isEmpty()) {
        // The password does not stay behind: once locked again, the window opens only to a
        // password typed anew.
        Edit1->clear();
        Panel1->hide();
        TabbedNotebook1->setEnabled(true);
        TabbedNotebook1->show();
        TabbedNotebook1->setFocus(Qt::OtherFocusReason);
        TabbedNotebook1->setHelpContext(LogonHelpContext);
        return;
    }
    ui::dialogs().message(refusal);
    Edit1->clear();
    Edit1->setFocus(Qt::OtherFocusReason);
}

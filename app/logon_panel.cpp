#include "app/main_window.h"

#include "ui/dialogs.h"
#include "ui/edit.h"
#include "ui/notebook.h"

#include <QFrame>

namespace {
constexpr int CalendarHelpContext = 11;
}

void TForm1::BitBtn1Click()
{
    if (LogonPasswordKnown && Edit1->text() == LogonPassword) {
        Panel1->hide();
        TabbedNotebook1->setEnabled(true);
        TabbedNotebook1->show();
        TabbedNotebook1->setFocus(Qt::OtherFocusReason);
        TabbedNotebook1->setHelpContext(CalendarHelpContext);
        return;
    }
    ui::dialogs().message(QStringLiteral("Invalid Password"));
    Edit1->clear();
    Edit1->setFocus(Qt::OtherFocusReason);
}

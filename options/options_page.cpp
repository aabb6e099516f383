#include "app/main_window.h"

#include <QLabel>

void TForm1::RestoreGenDirs()
{
    Label1->setGeometry(24, 24, 121, 65);
    Label1->setText(QStringLiteral("Click on the button for the option you want to change."));
    Label1->show();
}

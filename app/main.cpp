#include "app/main_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quillbox"));
    TForm1 window;
    window.show();
    QApplication::exec();
    return 0;
}

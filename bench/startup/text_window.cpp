// A floor with text: the bare window with one label, which pays for the system's font set-up as
// every program that shows text does.
#include "first_paint_probe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    quillbox::bench::watchFirstPaint("TextWindow");
    QWidget window;
    window.setObjectName(QStringLiteral("TextWindow"));
    window.setFixedSize(349, 229);
    QLabel label(QStringLiteral("Enter your password:"), &window);
    label.move(40, 112);
    window.show();
    return QApplication::exec();
}

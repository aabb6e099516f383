// The floor for start-up: a Qt Widgets program that shows one empty window of Quillbox's size.
#include "first_paint_probe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    quillbox::bench::watchFirstPaint("BareWindow");
    QWidget window;
    window.setObjectName(QStringLiteral("BareWindow"));
    window.setFixedSize(349, 229);
    window.show();
    return QApplication::exec();
}

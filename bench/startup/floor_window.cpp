// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for start-up: a Qt Widgets program that shows one empty window of Quillbox's size.
// Built a second time with FLOOR_WITH_TEXT, the window holds one label and so pays for the
// system's font set-up, as every program that shows text does.
#include "first_paint_probe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    quillbox::bench::watchFirstPaint("FloorWindow");
    QWidget window;
    window.setObjectName(QStringLiteral("FloorWindow"));
    window.setFixedSize(349, 229);
#ifdef FLOOR_WITH_TEXT
    QLabel label(QStringLiteral("Enter your password:"), &window);
    label.move(40, 112);
#endif
    window.show();
    return QApplication::exec();
}

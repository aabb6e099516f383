/*
 * Starts the window in the current directory; only Qt reads the arguments.
 */
#include "app/application.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    return quillbox::app::run();
}

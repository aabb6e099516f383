#include "app/application.h"

#include "app/main_window.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>

namespace quillbox::app {

void setUpApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quillbox"));
}

bool lockDataDirectory(QLockFile& lock)
{
    // A lock is stale only when the run that took it has gone, however old it is.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0) || lock.error() != QLockFile::LockFailedError)
        return true;
    ui::dialogs().error(QStringLiteral("Quillbox is already open in %1. Only one Quillbox can work on the same "
                                       "data at a time: use the window that is open there.")
                            .arg(QDir::toNativeSeparators(QDir::currentPath())));
    return false;
}

int run()
{
    setUpApplication();
    QLockFile lock(QDir::current().filePath(LockFileName));
    if (!lockDataDirectory(lock))
        return 1;
    TForm1 window;
    window.show();
    QApplication::exec();
    return 0;
}

} // namespace quillbox::app

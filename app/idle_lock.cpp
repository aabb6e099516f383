#include "app/idle_lock.h"

#include "app/main_window.h"
#include "ui/dispatcher.h"
#include "ui/find_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>

namespace quillbox::app {
namespace {

bool isUserInput(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

bool isLocked(const TForm1& window)
{
    return !window.Panel1->isHidden();
}

// Closes every open menu, every modal box and dialog, the innermost first, and the find dialog,
// each as Escape or its Cancel would. Returns whether anything was open.
bool closeDialogs(TForm1& window)
{
    bool closed = false;
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        closed = true;
        if (QApplication::activePopupWidget() == popup)
            break;
    }
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        closed = true;
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    if (window.FindDialog1->isVisible()) {
        window.FindDialog1->reject();
        closed = true;
    }
    return closed;
}

} // namespace

IdleLock::IdleLock(TForm1& window, std::chrono::milliseconds period) : window_(window), period_(period)
{
    if (period_ <= std::chrono::milliseconds::zero())
        return;
    timer_.setSingleShot(true);
    timer_.callOnTimeout(this, &IdleLock::periodEnded);
    QCoreApplication::instance()->installEventFilter(this);
    sinceInput_.start();
    timer_.start(period_);
}

bool IdleLock::eventFilter(QObject* watched, QEvent* event)
{
    // Input only restarts the clock; the timer checks it when it runs out.
    if (isUserInput(*event))
        sinceInput_.restart();
    return QObject::eventFilter(watched, event);
}

void IdleLock::periodEnded()
{
    const std::chrono::milliseconds idle{sinceInput_.elapsed()};
    if (idle < period_) {
        timer_.start(period_ - idle);
        return;
    }
    sinceInput_.restart();
    timer_.start(period_);
    lock();
}

void IdleLock::lock()
{
    if (isLocked(window_))
        return;
    // A box closed here returns from its own event loop only once this has returned, and the
    // handler that opened it then runs to its end (it may open another box); the lock follows
    // after it. One that refuses to close waits for the next period.
    if (closeDialogs(window_)) {
        if (!QApplication::activeModalWidget() && !QApplication::activePopupWidget())
            QMetaObject::invokeMethod(this, &IdleLock::lock, Qt::QueuedConnection);
        return;
    }
    ui::runHandler([this] { window_.ReturnBtnClick(); });
}

} // namespace quillbox::app

#include "app/idle_lock.h"

#include "app/main_window.h"
#include "app/window_lock.h"
#include "ui/dispatcher.h"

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

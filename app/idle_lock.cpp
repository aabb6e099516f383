// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/idle_lock.h"

#include "app/main_window.h"
#include "app/window_lock.h"
#include "ui/dispatcher.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>

#include <algorithm>

namespace quillbox::app {
namespace {

ScopedIdleClock* stoppedClock = nullptr;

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

IdleLock::Clock::time_point IdleLock::now()
{
    return stoppedClock ? stoppedClock->now_ : Clock::now();
}

IdleLock::IdleLock(TForm1& window, std::chrono::milliseconds period) : window_(window), period_(period)
{
    if (period_ <= std::chrono::milliseconds::zero())
        return;
    if (stoppedClock)
        stoppedClock->locks_.push_back(this);
    timer_.setSingleShot(true);
    timer_.callOnTimeout(this, &IdleLock::periodEnded);
    QCoreApplication::instance()->installEventFilter(this);
    lastInput_ = now();
    checkAt(lastInput_ + period_);
}

IdleLock::~IdleLock()
{
    if (stoppedClock)
        std::erase(stoppedClock->locks_, this);
}

bool IdleLock::eventFilter(QObject* watched, QEvent* event)
{
    // Input only moves the time of the last input; the check at the end of the period reads it.
    if (isUserInput(*event))
        lastInput_ = now();
    return QObject::eventFilter(watched, event);
}

void IdleLock::checkAt(Clock::time_point due)
{
    due_ = due;
    if (stoppedClock)
        return;
    // Rounded up: a timer that ran out a fraction early would only find the period not yet over.
    timer_.start(
        std::max(std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()), std::chrono::milliseconds::zero()));
}

void IdleLock::periodEnded()
{
    const Clock::time_point time = now();
    if (time - lastInput_ < period_) {
        // Input came during the period: the lock is due one period after that input, not later.
        checkAt(lastInput_ + period_);
        return;
    }
    lastInput_ = time;
    checkAt(time + period_);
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

ScopedIdleClock::ScopedIdleClock()
{
    Q_ASSERT(!stoppedClock);
    stoppedClock = this;
}

ScopedIdleClock::~ScopedIdleClock()
{
    stoppedClock = nullptr;
}

void ScopedIdleClock::advance(std::chrono::milliseconds by)
{
    const IdleLock::Clock::time_point until = now_ + by;
    const auto due = [](const IdleLock* lock) { return lock->due_.value_or(IdleLock::Clock::time_point::max()); };
    for (;;) {
        const auto next = std::min_element(locks_.begin(), locks_.end(),
                                           [&due](const IdleLock* a, const IdleLock* b) { return due(a) < due(b); });
        if (next == locks_.end() || due(*next) > until)
            break;
        IdleLock* lock = *next;
        now_ = *lock->due_;
        lock->due_.reset();
        lock->periodEnded();
    }
    now_ = until;
}

} // namespace quillbox::app

// SPDX-License-Identifier: GPL-3.0-or-later
#include "first_paint_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace quillbox::bench {
namespace {

const auto FrameDone = static_cast<QEvent::Type>(QEvent::User + 1);

void printClock()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
}

class FirstPaintProbe : public QObject
{
public:
    FirstPaintProbe(const char* widgetName, QObject* parent) : QObject(parent), widgetName_(widgetName) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_ && watched->objectName() == QLatin1String(widgetName_)) {
            seen_ = true;
            // Posted, so that it comes once the whole frame (the widget and its children) has been
            // painted and flushed; first among the posted events, so that no work the program put
            // off until after its first frame is counted in its time.
            QCoreApplication::postEvent(this, new QEvent(FrameDone), Qt::HighEventPriority);
        }
        if (watched == this && event->type() == FrameDone) {
            printClock();
            // The process ends once the event loop is idle, after the work put off until after the
            // first frame, so that the peak memory is that of the whole start-up.
            QTimer::singleShot(0, [] { endProcess(); });
        }
        return false;
    }

private:
    [[noreturn]] static void endProcess()
    {
        printClock();
        std::fflush(stdout);
        _exit(0);
    }

    const char* widgetName_;
    bool seen_ = false;
};

} // namespace

void watchFirstPaint(const char* widgetName)
{
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new FirstPaintProbe(widgetName, application));
}

} // namespace quillbox::bench

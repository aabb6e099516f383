#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

class TForm1;

namespace quillbox::app {

// Covers an unattended window: after a period without keyboard or mouse input to any window of
// the program, an open window is locked as its Return buttons lock it (the page on show is saved,
// the logon panel comes back). A box or dialog open at that moment is closed first, as if
// cancelled. When the save fails, the error box says so, the window stays open, and the lock is
// tried again after the next idle period. A locked window is left as it is. The lock lives no
// longer than its window.
class IdleLock : public QObject
{
public:
    static constexpr std::chrono::minutes DefaultPeriod{10};

    // A period of zero turns the lock off.
    IdleLock(TForm1& window, std::chrono::milliseconds period);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void periodEnded();
    void lock();

    TForm1& window_;
    std::chrono::milliseconds period_;
    QTimer timer_;
    QElapsedTimer sinceInput_;
};

} // namespace quillbox::app

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>
#include <vector>

class TForm1;

namespace quillbox::app {

// Covers an unattended window: after a period without keyboard or mouse input to any window of
// the program, an open window is locked as its Return buttons lock it (the page on show is saved,
// the logon panel comes back). A box or dialog open at that moment is closed first, as if
// cancelled. The lock always locks: when the save fails, the panel comes up all the same and the
// error box says why (see ReturnBtnClick). A locked window is left as it is. The lock lives no
// longer than its window.
class IdleLock : public QObject
{
public:
    // Monotonic, so that setting the system's date and time neither locks early nor keeps the
    // lock away.
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::minutes DefaultPeriod{10};

    // A period of zero turns the lock off.
    IdleLock(TForm1& window, std::chrono::milliseconds period);
    ~IdleLock() override;
    IdleLock(const IdleLock&) = delete;
    IdleLock& operator=(const IdleLock&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ScopedIdleClock;

    // The steady clock, or the stopped one of a test.
    static Clock::time_point now();
    // The idle time is checked when a period since the last input could have ended, not at every
    // input.
    void checkAt(Clock::time_point due);
    void periodEnded();
    void lock();

    TForm1& window_;
    std::chrono::milliseconds period_;
    QTimer timer_;
    Clock::time_point lastInput_;
    // When the next check falls due; the timer runs until then, or a test's stopped clock reads it.
    std::optional<Clock::time_point> due_;
};

// Stops the idle lock's clock for as long as it lives, for tests: a lock made meanwhile runs no
// timer, and the time moves only by advance(), which runs each check that falls due on the way,
// at the moment it falls due, as the timer would. Only one at a time.
class ScopedIdleClock
{
public:
    ScopedIdleClock();
    ~ScopedIdleClock();
    ScopedIdleClock(const ScopedIdleClock&) = delete;
    ScopedIdleClock& operator=(const ScopedIdleClock&) = delete;

    void advance(std::chrono::milliseconds by);

private:
    friend class IdleLock;

    IdleLock::Clock::time_point now_{};
    std::vector<IdleLock*> locks_;
};

} // namespace quillbox::app

// SPDX-License-Identifier: GPL-3.0-or-later
// app/ — the end of a run that nobody closes by hand: SIGTERM, SIGHUP and SIGINT (logout,
// shutdown, Ctrl+C in a terminal) and the end of the desktop session. Owns the handlers of those
// signals, for as long as it lives, and the socket pair that carries them from the handler to
// the event loop, where the page on show is saved as closing the window saves it.
#pragma once

#include <QObject>

#include <array>
#include <memory>

#include <signal.h>

class QSocketNotifier;
class TForm1;

namespace quillbox::app {

class SessionEnd : public QObject
{
public:
    // The signals that end a run; each saves the page on show, then ends the program.
    static constexpr std::array<int, 3> Signals{SIGTERM, SIGHUP, SIGINT};

    // Takes over the signals and the session's end for this window. One at a time: the signal
    // handlers are process-wide.
    explicit SessionEnd(TForm1& window);
    // Gives the signals back to the handlers they had before.
    ~SessionEnd() override;
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

    // What the desktop session's end runs: the page on show is saved; an error goes to the error
    // stream. The program goes on.
    void commitData();

private:
    // Runs on the event loop once a signal has arrived: saves, then ends the event loop.
    void signalArrived();
    // Saves the page on show; an error goes to the error stream, for nobody is there to read a box.
    void save();

    TForm1& window_;
    // [0] is read on the event loop, [1] is written by the signal handler.
    std::array<int, 2> sockets_{-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    std::array<struct sigaction, Signals.size()> previous_{};
    // Set once a signal has ended the run; a later one is only taken off the socket.
    bool ending_ = false;
};

} // namespace quillbox::app

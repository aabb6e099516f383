// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/session_end.h"

#include "app/main_window.h"
#include "ui/dispatcher.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Where the signal handler writes: the sending end of the live SessionEnd's socket pair, -1 while
// there is none. Lock-free, so that the handler may read it.
std::atomic<int> signalSocket{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// Only async-signal-safe steps: one write that never blocks, and errno left as the interrupted
// code had it. When the socket is full, bytes already waiting there wake the event loop, and
// one run ends once however many signals came.
void onSignal(int signal)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalSocket.load(), &byte, 1);
    errno = savedErrno;
}

void printError(const QString& text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

} // namespace

std::optional<QString> TForm1::saveForEndingSession()
{
    if (!startUpComplete())
        return std::nullopt;
    // The same save through the same dispatcher as closing the window; nobody is there to read
    // the box, so its text is handed back.
    return ui::runHandlerKeepingError([this] { SaveMemoBtnClick(); });
}

namespace quillbox::app {

SessionEnd::SessionEnd(TForm1& window) : window_(window)
{
    Q_ASSERT_X(signalSocket.load() == -1, "SessionEnd", "one at a time");
    // Without the socket pair the signals keep their default action, which ends the run unsaved;
    // closing the window and the session's end still save.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sockets_.data()) != 0) {
        printError(QStringLiteral("Quillbox cannot save the page on show when it is ended by a signal: %1.")
                       .arg(QString::fromLocal8Bit(std::strerror(errno))));
        sockets_ = {-1, -1};
    } else {
        notifier_ = std::make_unique<QSocketNotifier>(sockets_[0], QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { signalArrived(); });
        signalSocket.store(sockets_[1]);
        struct sigaction action = {};
        action.sa_handler = onSignal;
        // SA_RESTART: a read or write of the event loop or of a save that the signal interrupts
        // goes on instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < Signals.size(); ++i) {
            ::sigaction(Signals[i], nullptr, &previous_[i]);
            // A signal ignored from the start stays ignored: nohup, or a shell that started us in
            // the background, asked that this run outlive it.
            const bool ignored = !(previous_[i].sa_flags & SA_SIGINFO) && previous_[i].sa_handler == SIG_IGN;
            if (!ignored)
                ::sigaction(Signals[i], &action, nullptr);
        }
    }
    if (auto* application = qGuiApp)
        connect(application, &QGuiApplication::commitDataRequest, this, [this] { commitData(); });
}

SessionEnd::~SessionEnd()
{
    if (sockets_[0] == -1)
        return;
    // The handlers first, so that no signal is written to a socket that is gone.
    for (std::size_t i = 0; i < Signals.size(); ++i)
        ::sigaction(Signals[i], &previous_[i], nullptr);
    signalSocket.store(-1);
    notifier_.reset();
    ::close(sockets_[0]);
    ::close(sockets_[1]);
}

void SessionEnd::commitData()
{
    // The session manager asks every program to keep its data before a logout, and may still
    // cancel the logout, or end us with SIGTERM, whatever we answer. So the page is saved and
    // the program goes on. A failed save does not cancel the logout either: the user who logs
    // out is no longer looking at the window, a cancelled logout would only puzzle them, and the
    // session manager may end us anyway. The error goes to the error stream, which the session's
    // log keeps.
    save();
}

void SessionEnd::signalArrived()
{
    // Every waiting byte is taken, so that signals that came together end the run once.
    std::array<unsigned char, 64> bytes{};
    while (::read(sockets_[0], bytes.data(), bytes.size()) > 0) {
    }
    if (ending_)
        return;
    ending_ = true;
    save();
    // exit(), not quit(): quit() asks the windows to close first, and closing asks the user
    // whether to lose a page that cannot be saved; nobody is there to answer. exec() returns 0
    // and the run ends as after closing the window, its lock released by the destructors.
    QCoreApplication::exit(0);
}

void SessionEnd::save()
{
    if (const std::optional<QString> failure = window_.saveForEndingSession())
        printError(*failure);
}

} // namespace quillbox::app

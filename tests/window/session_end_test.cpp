// SPDX-License-Identifier: GPL-3.0-or-later
// The end of a run that nobody closes by hand: SIGTERM, SIGHUP and SIGINT save the page on show as
// closing does and end the event loop with 0; a save that fails goes to the error stream, as
// nobody is there to read a box, and the run still ends; the desktop session's end saves and lets
// the run go on. Signals are real, raised in this process; the event loop they end is the
// application's own.
#include "app/session_end.h"
#include "ui/memo.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <unistd.h>

using quillbox::app::SessionEnd;

namespace {

constexpr int Accounts = 2;

const QString TooLongRefusal =
    QStringLiteral("Cannot save the page Accounts: its line 1 is longer than the 255 bytes a line can hold "
                   "(accented and non-Latin letters take two to four bytes each). Break it into shorter lines, "
                   "then save again.");

// Everything written to file descriptor 2 while it lives, whoever writes it.
class CapturedStderr
{
public:
    CapturedStderr()
    {
        EXPECT_TRUE(file_.open());
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~CapturedStderr()
    {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    // The lines written so far; Qt's own warnings may be among them.
    QStringList lines()
    {
        std::fflush(stderr);
        QFile written(file_.fileName());
        EXPECT_TRUE(written.open(QIODevice::ReadOnly));
        return QString::fromLocal8Bit(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryFile file_;
    int saved_ = -1;
};

class SessionEndTest : public WindowTest
{
protected:
    // Logs on and types a line on the first text page, unsaved.
    TForm1& typeOnAccounts()
    {
        TForm1& w = startAndLogOn();
        clickTab(Accounts);
        w.AccountsMemo->setFocus();
        QTest::keyClicks(w.AccountsMemo, "bank 1234");
        EXPECT_TRUE(w.AccountsMemo->changed());
        return w;
    }

    // The Accounts page on show with a line too long to be saved.
    TForm1& unsavableAccounts()
    {
        TForm1& w = startAndLogOn();
        clickTab(Accounts);
        w.AccountsMemo->setLines({QString(256, 'x')});
        return w;
    }

    // Runs the application's event loop until something ends it: its exit code. A loop that no
    // signal ends is ended after a long while with 99, so that the fault fails the test.
    static int runEventLoop()
    {
        QTimer failsafe;
        failsafe.setSingleShot(true);
        QObject::connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        failsafe.start(20000);
        return QApplication::exec();
    }

    // Nobody is there to read a box or to answer a question, which closing the window would ask.
    void expectNothingShown() const
    {
        EXPECT_TRUE(dialogs.errors.empty());
        EXPECT_TRUE(dialogs.questions.empty());
    }
};

class SignalTest : public SessionEndTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(SignalTest, SavesThePageOnShowAndEndsTheEventLoop)
{
    TForm1& w = typeOnAccounts();
    SessionEnd sessionEnd(w);
    CapturedStderr errors;

    ASSERT_EQ(std::raise(GetParam()), 0);
    EXPECT_EQ(runEventLoop(), 0);
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"bank 1234"}));
    EXPECT_FALSE(w.AccountsMemo->changed());
    EXPECT_FALSE(errors.lines().contains(TooLongRefusal));
    expectNothingShown();
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, SignalTest, ::testing::ValuesIn(SessionEnd::Signals),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

TEST_F(SessionEndTest, AFailedSaveGoesToTheErrorStreamAndTheRunStillEnds)
{
    TForm1& w = unsavableAccounts();
    SessionEnd sessionEnd(w);
    CapturedStderr errors;

    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(runEventLoop(), 0);
    EXPECT_EQ(errors.lines().count(TooLongRefusal), 1);
    EXPECT_FALSE(QFileInfo::exists(path("qbxa.dat")));
    expectNothingShown();
}

TEST_F(SessionEndTest, SignalsThatComeTogetherEndTheRunOnce)
{
    TForm1& w = unsavableAccounts();
    SessionEnd sessionEnd(w);
    CapturedStderr errors;

    for (const int signal : SessionEnd::Signals)
        ASSERT_EQ(std::raise(signal), 0);
    EXPECT_EQ(runEventLoop(), 0);
    EXPECT_EQ(errors.lines().count(TooLongRefusal), 1) << "one save, one message";
    EXPECT_TRUE(w.AccountsMemo->changed());
    expectNothingShown();
}

TEST_F(SessionEndTest, BeforeTheStartUpIsCompleteASignalJustEnds)
{
    form = std::make_unique<TForm1>();
    ASSERT_FALSE(form->startUpComplete());
    SessionEnd sessionEnd(*form);
    CapturedStderr errors;

    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(runEventLoop(), 0);
    EXPECT_TRUE(QDir(path(".")).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(errors.lines().contains(TooLongRefusal));
}

TEST_F(SessionEndTest, TheSignalsGoBackToWhatTheyWereWhenItEnds)
{
    struct sigaction before = {};
    ::sigaction(SIGTERM, nullptr, &before);
    {
        SessionEnd sessionEnd(start());
        struct sigaction during = {};
        ::sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after = {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(SessionEndTest, ASignalIgnoredFromTheStartStaysIgnored)
{
    // As nohup starts a program.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before = {};
    ::sigaction(SIGHUP, &ignore, &before);
    {
        TForm1& w = typeOnAccounts();
        SessionEnd sessionEnd(w);

        EXPECT_EQ(std::raise(SIGHUP), 0);
        QTimer::singleShot(0, &w, [] { QCoreApplication::exit(7); });
        EXPECT_EQ(runEventLoop(), 7) << "the run goes on";
        EXPECT_TRUE(w.AccountsMemo->changed());
    }
    struct sigaction after = {};
    ::sigaction(SIGHUP, &before, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
}

TEST_F(SessionEndTest, TheSessionsEndSavesThePageAndTheRunGoesOn)
{
    TForm1& w = typeOnAccounts();
    SessionEnd sessionEnd(w);

    // From the running event loop, as the session manager's request comes; the loop goes on to
    // its own end.
    QTimer::singleShot(0, &w, [&sessionEnd, &w] {
        sessionEnd.commitData();
        QTimer::singleShot(0, &w, [] { QCoreApplication::exit(7); });
    });
    EXPECT_EQ(runEventLoop(), 7);
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"bank 1234"}));
    EXPECT_FALSE(w.AccountsMemo->changed());
    EXPECT_TRUE(w.isVisible());
    expectNothingShown();
}

TEST_F(SessionEndTest, AFailedSaveAtTheSessionsEndGoesToTheErrorStreamWithoutABox)
{
    TForm1& w = unsavableAccounts();
    SessionEnd sessionEnd(w);
    CapturedStderr errors;

    sessionEnd.commitData();
    EXPECT_EQ(errors.lines().count(TooLongRefusal), 1);
    EXPECT_TRUE(w.AccountsMemo->changed()) << "the text stays, to be saved once it is fixed";
    expectNothingShown();
}

// The real program, which cannot be logged on without a user: SIGTERM at the logon panel ends it
// as closing does, with 0 and its lock released.
TEST_F(SessionEndTest, TheProgramEndsOnSigtermBeforeLogonWithItsLockReleased)
{
    QProcess program;
    program.setWorkingDirectory(path("."));
    program.start(QStringLiteral(QUILLBOX_PROGRAM), {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(program.waitForStarted());
    // Ready once the process catches SIGTERM; before that SIGTERM would simply kill it.
    const auto catchesSigterm = [&program] {
        QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("SigCgt:")) {
                const qulonglong caught = line.mid(7).trimmed().toULongLong(nullptr, 16);
                return (caught & (1ULL << (SIGTERM - 1))) != 0;
            }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(catchesSigterm, 20000));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("quillbox.lock"))));

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("quillbox.lock"))));
}

} // namespace

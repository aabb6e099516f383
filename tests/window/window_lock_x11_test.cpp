// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard and the X primary selection of a locked window, on a real X server, as the
// offscreen platform has no selection and tells no owner: text Quillbox put there leaves with the
// lock, text another program put there stays. The test starts its own X server (Xvfb) on a free
// display before the application is made, and skips where none can start.
#include "app/application.h"
#include "ui/button.h"
#include "ui/memo.h"
#include "window_lock_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QProcess>

#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Accounts = 2;
const QString PageText = "bank 1234";
const QString OtherProgramsText = "copied elsewhere";
// Makes this program the other program: it holds the clipboard and the primary selection.
constexpr const char* HoldOption = "--hold-clipboard";

// A private X server on a free display, for as long as it lives.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        const std::string readyFd = std::to_string(ready[1]);
        server_ = fork();
        if (server_ == 0) {
            // The server goes when this test goes, however it ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(ready[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", readyFd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        if (server_ > 0)
            number_ = readNumber(ready[0]);
        close(ready[0]);
    }

    ~VirtualDisplay()
    {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }

    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // The display's name, such as ":3"; empty when no server started.
    QByteArray name() const { return number_.isEmpty() ? QByteArray() : ':' + number_; }

private:
    // Xvfb writes the display's number once it takes connections, and closes the pipe when it
    // cannot start.
    static QByteArray readNumber(int fd)
    {
        QByteArray digits;
        for (;;) {
            pollfd wait{fd, POLLIN, 0};
            char c = 0;
            if (poll(&wait, 1, 30000) <= 0 || read(fd, &c, 1) != 1)
                return {};
            if (c == '\n')
                return digits;
            digits += c;
        }
    }

    pid_t server_ = -1;
    QByteArray number_;
};

int holdClipboard(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QString text = QString::fromLocal8Bit(argv[2]);
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
    std::puts("holding");
    std::fflush(stdout);
    return QApplication::exec();
}

class LockedWindowOnX : public LockedWindowTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "no X server could be started";
        LockedWindowTest::SetUp();
    }

    TForm1& startOnAccounts()
    {
        writeFile("qbxa.dat", dataFile({PageText.toStdString()}));
        TForm1& w = startAndLogOn();
        clickTab(Accounts);
        w.AccountsMemo->setFocus();
        return w;
    }

    static QClipboard& clipboard() { return *QGuiApplication::clipboard(); }
};

TEST_P(LockedWindowOnX, PageTextCopiedLeavesTheClipboard)
{
    TForm1& w = startOnAccounts();
    w.AccountsMemo->selectAll();
    w.AccountsMemo->copy();
    ASSERT_TRUE(clipboard().ownsClipboard());
    ASSERT_TRUE(clipboard().text().startsWith(PageText));
    lock();
    EXPECT_FALSE(clipboard().ownsClipboard());
    EXPECT_EQ(clipboard().text(), "");
}

TEST_P(LockedWindowOnX, PageTextSelectedLeavesThePrimarySelection)
{
    TForm1& w = startOnAccounts();
    // Selecting with the keyboard offers the text to other programs as the primary selection.
    QTest::keyClick(w.AccountsMemo, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(clipboard().ownsSelection());
    ASSERT_TRUE(clipboard().text(QClipboard::Selection).startsWith(PageText));
    lock();
    EXPECT_FALSE(clipboard().ownsSelection());
    EXPECT_EQ(clipboard().text(QClipboard::Selection), "");
}

TEST_P(LockedWindowOnX, WhatAnotherProgramPutThereStays)
{
    startOnAccounts();
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {HoldOption, OtherProgramsText});
    ASSERT_TRUE(other.waitForReadyRead()) << other.errorString().toStdString();
    // Until this program has heard of the new owner, it reads the old one.
    ASSERT_TRUE(QTest::qWaitFor([] {
        return clipboard().text() == OtherProgramsText && clipboard().text(QClipboard::Selection) == OtherProgramsText;
    }));
    lock();
    EXPECT_EQ(clipboard().text(), OtherProgramsText);
    EXPECT_EQ(clipboard().text(QClipboard::Selection), OtherProgramsText);
    other.terminate();
    other.waitForFinished();
}

INSTANTIATE_TEST_SUITE_P(ByEachWay, LockedWindowOnX, ::testing::ValuesIn(LockWays), lockWayName);

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && std::strcmp(argv[1], HoldOption) == 0)
        return holdClipboard(argc, argv);
    // Made before the application and ended after it.
    const VirtualDisplay display;
    if (display.name().isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        qputenv("DISPLAY", display.name());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication application(argc, argv);
    quillbox::app::setUpApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

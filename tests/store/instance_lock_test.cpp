// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/instance_lock.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QLockFile>
#include <QString>
#include <QSysInfo>

#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "temp_dir_test.h"

namespace quillbox::store {
namespace {

using namespace std::string_literals;

constexpr uid_t Nobody = 65534;

// A process of this host that lives until the object goes: a live process id that is not ours.
class SleepingChild
{
public:
    SleepingChild() : pid_(fork())
    {
        if (pid_ == 0) {
            // Ends with the test program, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (;;)
                pause();
        }
    }
    SleepingChild(const SleepingChild&) = delete;
    SleepingChild& operator=(const SleepingChild&) = delete;
    ~SleepingChild()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
};

// The id of a process that has ended and been reaped.
pid_t endedProcess()
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

std::string hostName()
{
    return QSysInfo::machineHostName().toStdString();
}

// A lock file's lines as QLockFile writes them, for a process of this host and boot unless told.
std::string lockLines(pid_t pid, const std::string& host = hostName(),
                      const std::string& machineId = QSysInfo::machineUniqueId().toStdString(),
                      const std::string& bootId = QSysInfo::bootUniqueId().toStdString())
{
    return std::to_string(pid) + "\nquillbox\n" + host + '\n' + machineId + '\n' + bootId + '\n';
}

std::string contentOf(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

class InstanceLockTest : public testing::TempDirTest
{
protected:
    QString directory() const { return QString::fromStdString(dir_.string()); }
    std::string lockPath() const { return (dir_ / InstanceLock::FileName).string(); }

    void putLockFile(const std::string& content) const
    {
        std::ofstream(lockPath(), std::ios::binary) << content;
        std::filesystem::permissions(lockPath(), std::filesystem::perms(0644));
    }

    // The lock file names this process, its program, this host, machine and boot, and only its
    // owner may read it.
    void expectHeldByThisRun() const
    {
        const std::vector<std::string> lines = linesOf(contentOf(lockPath()));
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0], std::to_string(getpid()));
        EXPECT_EQ(lines[1], "store_instance_lock_tests");
        EXPECT_EQ(lines[2], hostName());
        EXPECT_EQ(lines[3], QSysInfo::machineUniqueId().toStdString());
        EXPECT_EQ(lines[4], QSysInfo::bootUniqueId().toStdString());
        EXPECT_EQ(std::filesystem::status(lockPath()).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    QString alreadyOpen() const
    {
        return QString("Quillbox is already open in %1. Only one Quillbox can work on the same data at a time: use "
                       "the window that is open there.")
            .arg(directory());
    }
};

TEST_F(InstanceLockTest, TakesOverALockThatNamesNoLiveRunOfThisHost)
{
    const SleepingChild live;
    const pid_t ended = endedProcess();
    struct Case
    {
        const char* what;
        std::string content;
    };
    for (const Case& c : {
             Case{"empty, as a power cut leaves it", ""},
             Case{"text", "not a lock\n"},
             Case{"binary", "\0\xFF\x13\n"s},
             Case{"process id with letters", "12ab\nquillbox\n" + hostName() + '\n'},
             Case{"process id zero", "0\nquillbox\n" + hostName() + '\n'},
             Case{"process id out of range", "99999999999\nquillbox\n" + hostName() + '\n'},
             Case{"host name of control characters", std::to_string(live.pid()) + "\nquillbox\n\x01\x02\n"},
             Case{"ended process", lockLines(ended)},
             Case{"ended process, its id alone", std::to_string(ended) + '\n'},
             Case{"live process id from before this computer last started",
                  lockLines(live.pid(), hostName(), QSysInfo::machineUniqueId().toStdString(),
                            "00000000-0000-0000-0000-000000000000")},
         }) {
        putLockFile(c.content);
        {
            InstanceLock lock(directory());
            EXPECT_EQ(lock.acquire(), std::nullopt) << c.what;
            EXPECT_TRUE(lock.held()) << c.what;
            SCOPED_TRACE(c.what);
            expectHeldByThisRun();
        }
        EXPECT_FALSE(std::filesystem::exists(lockPath())) << c.what << ": released when the lock goes";
    }
}

TEST_F(InstanceLockTest, RefusedWhileTheRunThatHoldsItLives)
{
    const SleepingChild live;
    struct Case
    {
        const char* what;
        std::string content;
    };
    for (const Case& c : {
             Case{"a live process", lockLines(live.pid())},
             Case{"a live process, its id alone", std::to_string(live.pid()) + '\n'},
             Case{"a live process, the host name in capitals",
                  lockLines(live.pid(), QSysInfo::machineHostName().toUpper().toStdString())},
             Case{"this process", lockLines(getpid())},
         }) {
        putLockFile(c.content);
        InstanceLock lock(directory());
        EXPECT_EQ(lock.acquire(), alreadyOpen()) << c.what;
        EXPECT_FALSE(lock.held()) << c.what;
        EXPECT_EQ(contentOf(lockPath()), c.content) << c.what;
    }
}

TEST_F(InstanceLockTest, RefusedWhenAnotherHostHoldsIt)
{
    const SleepingChild live;
    struct Case
    {
        const char* what;
        std::string content;
        QString host;
    };
    for (const Case& c : {
             Case{"another host name", lockLines(live.pid(), "faraway.example.org"), "faraway.example.org"},
             Case{"this host name on another machine",
                  lockLines(live.pid(), hostName(), "0123456789abcdef0123456789abcdef"), QSysInfo::machineHostName()},
         }) {
        putLockFile(c.content);
        InstanceLock lock(directory());
        EXPECT_EQ(lock.acquire(),
                  QString("The lock file %1 says that a Quillbox on the computer %2 works on the data in %3, and only "
                          "one Quillbox can work on the same data at a time. If no Quillbox runs on %2, delete %1, "
                          "then start Quillbox again.")
                      .arg(QString::fromStdString(lockPath()), c.host, directory()))
            << c.what;
        EXPECT_EQ(lock.path(), QString::fromStdString(lockPath()));
        EXPECT_FALSE(lock.held()) << c.what;
        EXPECT_EQ(contentOf(lockPath()), c.content) << c.what;
    }
}

TEST_F(InstanceLockTest, WhatIsNotARegularFileIsRefusedWithoutWaitingOnIt)
{
    // Opening a FIFO for reading would wait for a writer for ever: the watchdog ends the test
    // program instead.
    struct Watchdog
    {
        Watchdog() { alarm(30); }
        Watchdog(const Watchdog&) = delete;
        Watchdog& operator=(const Watchdog&) = delete;
        ~Watchdog() { alarm(0); }
    } const watchdog;
    const std::string path = lockPath();
    std::ofstream("regular") << "a file of the user's\n";
    struct Case
    {
        const char* what;
        std::function<void()> make;
        QString kind;
    };
    for (const Case& c : {
             Case{"FIFO", [&path] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "a named pipe"},
             Case{"directory", [&path] { std::filesystem::create_directory(path); }, "a directory"},
             Case{"link to a FIFO",
                  [&path] {
                      ASSERT_EQ(mkfifo("fifo", 0600), 0);
                      std::filesystem::create_symlink("fifo", path);
                  },
                  "a symbolic link"},
             Case{"link to a device", [&path] { std::filesystem::create_symlink("/dev/null", path); },
                  "a symbolic link"},
             Case{"dangling link", [&path] { std::filesystem::create_symlink("nowhere", path); }, "a symbolic link"},
             Case{"link to a regular file", [&path] { std::filesystem::create_symlink("regular", path); },
                  "a symbolic link"},
         }) {
        c.make();
        const auto type = std::filesystem::symlink_status(path).type();
        InstanceLock lock(directory());
        EXPECT_EQ(lock.acquire(), QString("The lock file %1 is %2, not a regular file, so Quillbox cannot tell "
                                          "whether another Quillbox works on the data in %3. Remove %1, then start "
                                          "Quillbox again.")
                                      .arg(lock.path(), c.kind, directory()))
            << c.what;
        EXPECT_FALSE(lock.held()) << c.what;
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), type) << c.what << ": left as it was";
        std::filesystem::remove_all(path);
        std::filesystem::remove("fifo");
    }
    EXPECT_EQ(contentOf("regular"), "a file of the user's\n");
}

TEST_F(InstanceLockTest, ReleaseRemovesTheLockFileOnlyWhileItIsItsOwn)
{
    {
        InstanceLock lock(directory());
        ASSERT_EQ(lock.acquire(), std::nullopt);
        expectHeldByThisRun();
        EXPECT_EQ(lock.acquire(), std::nullopt) << "taking it again changes nothing";
    }
    EXPECT_FALSE(std::filesystem::exists(lockPath()));

    InstanceLock lock(directory());
    ASSERT_EQ(lock.acquire(), std::nullopt);
    // Someone removed it and another run made its own.
    std::filesystem::remove(lockPath());
    putLockFile(lockLines(getpid()));
    lock.release();
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(contentOf(lockPath()), lockLines(getpid()));
}

TEST_F(InstanceLockTest, OneLockAtATimeAlsoWithAnOlderQuillbox)
{
    InstanceLock first(directory());
    ASSERT_EQ(first.acquire(), std::nullopt);
    InstanceLock second(directory());
    EXPECT_EQ(second.acquire(), alreadyOpen());
    // An older Quillbox locked the directory with QLockFile, stale only when its run has gone.
    QLockFile older(QString::fromStdString(lockPath()));
    older.setStaleLockTime(0);
    EXPECT_FALSE(older.tryLock(0)) << "an older Quillbox is kept out";

    first.release();
    ASSERT_TRUE(older.tryLock(0));
    EXPECT_EQ(second.acquire(), alreadyOpen()) << "the lock of an older Quillbox keeps this one out";
    older.unlock();
    EXPECT_EQ(second.acquire(), std::nullopt);
}

TEST_F(InstanceLockTest, TheLockOfAKilledOlderQuillboxIsTakenOver)
{
    const pid_t child = fork();
    if (child == 0) {
        QLockFile older(QString::fromStdString(lockPath()));
        older.tryLock(0);
        raise(SIGKILL);
    }
    ASSERT_GT(child, 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    ASSERT_EQ(firstLine(contentOf(lockPath())), std::to_string(child)) << "the killed run left its lock";

    InstanceLock lock(directory());
    EXPECT_EQ(lock.acquire(), std::nullopt);
    expectHeldByThisRun();
}

TEST_F(InstanceLockTest, OfRunsTakingOverAStaleLockTogetherExactlyOneWins)
{
    constexpr int Runs = 6;
    for (int round = 0; round < 20; ++round) {
        putLockFile(round % 2 == 0 ? "" : lockLines(endedProcess()));
        int start[2];
        int results[2];
        int finish[2];
        ASSERT_EQ(pipe(start), 0);
        ASSERT_EQ(pipe(results), 0);
        ASSERT_EQ(pipe(finish), 0);
        std::vector<pid_t> children;
        for (int run = 0; run < Runs; ++run) {
            const pid_t pid = fork();
            if (pid == 0) {
                close(start[1]);
                close(results[0]);
                close(finish[1]);
                char byte = 0;
                // All start when the test closes its end; the winner holds on until all have tried.
                [[maybe_unused]] const auto started = read(start[0], &byte, 1);
                {
                    InstanceLock lock(directory());
                    const std::optional<QString> refusal = lock.acquire();
                    const char outcome = lock.held() ? 'W' : refusal == alreadyOpen() ? 'R' : '?';
                    [[maybe_unused]] const auto written = write(results[1], &outcome, 1);
                    [[maybe_unused]] const auto finished = read(finish[0], &byte, 1);
                }
                _exit(0);
            }
            children.push_back(pid);
        }
        close(start[0]);
        close(results[1]);
        close(finish[0]);
        close(start[1]);
        std::string outcomes;
        char outcome = 0;
        while (outcomes.size() < Runs && read(results[0], &outcome, 1) == 1)
            outcomes += outcome;
        close(finish[1]);
        close(results[0]);
        for (const pid_t pid : children)
            waitpid(pid, nullptr, 0);
        std::sort(outcomes.begin(), outcomes.end());
        EXPECT_EQ(outcomes, std::string(Runs - 1, 'R') + 'W') << "round " << round;
        EXPECT_FALSE(std::filesystem::exists(lockPath())) << "round " << round;
    }
}

// What acquire() gives a user whom permissions stop, in a child process: "held", "not held" or
// the refusal; nothing when root's privileges, which pass every permission check, cannot be
// dropped.
std::optional<std::string> acquiredWithoutPrivileges(const QString& directory)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0))
            _exit(77);
        InstanceLock lock(directory);
        const std::optional<QString> refusal = lock.acquire();
        const std::string outcome = refusal ? refusal->toStdString() : lock.held() ? "held" : "not held";
        [[maybe_unused]] const auto written = write(fds[1], outcome.data(), outcome.size());
        _exit(0);
    }
    close(fds[1]);
    std::string outcome;
    char buffer[512];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
        outcome.append(buffer, static_cast<std::size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        return std::nullopt;
    return outcome;
}

TEST_F(InstanceLockTest, WhereNoLockFileCanBeMadeTheRunGoesOnWithoutOne)
{
    InstanceLock gone(directory() + "/gone");
    EXPECT_EQ(gone.acquire(), std::nullopt);
    EXPECT_FALSE(gone.held());

    // A directory the user may not write to, without a lock file and with a stale one.
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
    const std::optional<std::string> none = acquiredWithoutPrivileges(directory());
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    putLockFile(lockLines(endedProcess()));
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
    const std::optional<std::string> stale = acquiredWithoutPrivileges(directory());
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    if (!none)
        GTEST_SKIP() << "running as root and cannot drop to an unprivileged user";
    EXPECT_EQ(none, "not held");
    EXPECT_EQ(stale, "not held");
    EXPECT_EQ(entries(), std::vector<std::string>{InstanceLock::FileName}) << "the stale lock file stays";
}

TEST_F(InstanceLockTest, ALockFileThatCannotBeReadIsRefusedWithTheSystemsReason)
{
    putLockFile(lockLines(endedProcess()));
    ASSERT_EQ(chmod(lockPath().c_str(), 0600), 0);
    const std::optional<std::string> outcome = acquiredWithoutPrivileges(directory());
    if (!outcome)
        GTEST_SKIP() << "running as root and cannot drop to an unprivileged user";
    EXPECT_EQ(*outcome, "Quillbox cannot read the lock file " + lockPath() +
                            " (Permission denied), so it cannot tell whether another Quillbox works on the data in " +
                            dir_.string() + ". If no Quillbox works there, delete " + lockPath() +
                            ", then start Quillbox again.");
}

} // namespace
} // namespace quillbox::store

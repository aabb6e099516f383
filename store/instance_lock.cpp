// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/instance_lock.h"

#include "store/file_descriptor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <system_error>
#include <thread>
#include <utility>

namespace quillbox::store {

namespace {

// A lock file is a few short lines; what lies beyond this is junk anyway.
constexpr qsizetype MostBytesRead = 4096;
// Each round either takes the lock, gives an answer, or finds that another run changed the file
// in between; the pause lets a run that is writing its new lock file finish. However busy the
// directory, start-up goes on after about a second.
constexpr int MostRounds = 100;
constexpr auto BusyPause = std::chrono::milliseconds(10);

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name still stands for that very file, not for one made after it under its name.
bool nameStandsFor(const char* path, int descriptor)
{
    struct stat named
    {
    };
    struct stat opened
    {
    };
    return ::lstat(path, &named) == 0 && ::fstat(descriptor, &opened) == 0 && sameFile(named, opened);
}

// The start of the file, from its first byte; nothing when it cannot be read.
std::optional<QByteArray> readFrom(int descriptor)
{
    QByteArray bytes(MostBytesRead, Qt::Uninitialized);
    qsizetype have = 0;
    while (have < bytes.size()) {
        const ssize_t got = ::pread(descriptor, bytes.data() + have, static_cast<std::size_t>(bytes.size() - have),
                                    static_cast<off_t>(have));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        have += got;
    }
    bytes.truncate(have);
    return bytes;
}

bool writeAll(int descriptor, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t put =
            ::write(descriptor, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

// The name of this program's file, the second line of QLockFile's format, which it compares with
// the program of the process a lock names.
QString programName()
{
    const QString program = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
    if (!program.isEmpty())
        return program;
    const QString application = QCoreApplication::applicationName();
    return application.isEmpty() ? QStringLiteral("quillbox") : application;
}

QByteArray contentForThisRun()
{
    return QByteArray::number(::getpid()) + '\n' + programName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() +
           '\n';
}

// Who a lock file says holds the lock. A file that names no host, and so no machine either, names
// a process of this host.
struct Holder
{
    pid_t pid = 0;
    QString host;
    QByteArray machineId;
    QByteArray bootId;
};

bool printable(const QByteArray& line)
{
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return QString::fromUtf8(line).toUtf8() == line;
}

// Nothing for a file that is empty or holds junk: no process id of digits alone, or lines that
// are no text.
std::optional<Holder> holderNamedBy(const QByteArray& content)
{
    const QList<QByteArray> lines = content.split('\n');
    const QByteArray& pidLine = lines.front();
    bool number = false;
    const qlonglong pid = pidLine.toLongLong(&number);
    const bool digitsOnly =
        !pidLine.isEmpty() && std::all_of(pidLine.begin(), pidLine.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!number || !digitsOnly || pid <= 0 || pid > INT_MAX)
        return std::nullopt;
    const auto line = [&lines](qsizetype index) {
        return index < lines.size() ? lines[index].trimmed() : QByteArray();
    };
    for (qsizetype index = 1; index < std::min<qsizetype>(lines.size(), 5); ++index)
        if (!printable(lines[index]))
            return std::nullopt;
    return Holder{static_cast<pid_t>(pid), QString::fromUtf8(line(2)), line(3), line(4)};
}

// Whether the ids differ, where both are known.
bool differ(const QByteArray& recorded, const QByteArray& ours)
{
    return !recorded.isEmpty() && !ours.isEmpty() && recorded != ours;
}

// Host names are not told apart by case. Two machines can share a name (the name an installer
// gave them), so the machine's id decides too.
bool onAnotherHost(const Holder& holder)
{
    if (holder.host.isEmpty())
        return false;
    return holder.host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0 ||
           differ(holder.machineId, QSysInfo::machineUniqueId());
}

// Only a process that certainly does not exist lets the lock go: one of another user is alive
// too. A process id of an earlier boot may name an unrelated process now.
bool alive(const Holder& holder)
{
    if (differ(holder.bootId, QSysInfo::bootUniqueId()))
        return false;
    return ::kill(holder.pid, 0) == 0 || errno != ESRCH;
}

QString kindOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    if (S_ISDIR(mode))
        return QStringLiteral("a directory");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a special file");
}

} // namespace

InstanceLock::InstanceLock(const QString& directory)
    : directory_(QDir::toNativeSeparators(QDir(directory).absolutePath())),
      path_(QDir::toNativeSeparators(QDir(directory).absoluteFilePath(QLatin1String(FileName)))),
      encodedPath_(QFile::encodeName(path_))
{
}

InstanceLock::~InstanceLock()
{
    release();
}

std::optional<QString> InstanceLock::acquire()
{
    if (held())
        return std::nullopt;
    const QString alreadyOpen = QStringLiteral("Quillbox is already open in %1. Only one Quillbox can work on the "
                                               "same data at a time: use the window that is open there.")
                                    .arg(directory_);
    const auto notRegular = [this](mode_t mode) {
        return QStringLiteral("The lock file %1 is %2, not a regular file, so Quillbox cannot tell whether another "
                              "Quillbox works on the data in %3. Remove %1, then start Quillbox again.")
            .arg(path_, kindOf(mode), directory_);
    };
    const auto unreadable = [this](int error) {
        return QStringLiteral("Quillbox cannot read the lock file %1 (%2), so it cannot tell whether another "
                              "Quillbox works on the data in %3. If no Quillbox works there, delete %1, then start "
                              "Quillbox again.")
            .arg(path_, QString::fromStdString(std::system_category().message(error)), directory_);
    };
    const char* path = encodedPath_.constData();
    for (int round = 0; round < MostRounds; ++round) {
        FileDescriptor created(
            ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (created.valid()) {
            const Claim claimed = claim(created.get());
            if (claimed == Claim::Held)
                descriptor_ = created.release();
            if (claimed != Claim::Lost)
                return std::nullopt;
            continue;
        }
        // The directory cannot take a lock file (it is read-only or has gone): the run goes on.
        if (errno != EEXIST)
            return std::nullopt;

        // Looked at before it is opened, since opening a FIFO would wait for a writer and opening a
        // device may act on it; a symbolic link to anything is refused, as it is not ours to follow.
        struct stat entry
        {
        };
        if (::lstat(path, &entry) != 0) {
            if (errno == ENOENT)
                continue;
            return std::nullopt;
        }
        if (!S_ISREG(entry.st_mode))
            return notRegular(entry.st_mode);
        const FileDescriptor existing(::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!existing.valid()) {
            const int error = errno;
            if (error == ENOENT)
                continue;
            if (error == ELOOP)
                return notRegular(S_IFLNK);
            return unreadable(error);
        }
        struct stat opened
        {
        };
        if (::fstat(existing.get(), &opened) != 0)
            continue;
        if (!S_ISREG(opened.st_mode))
            return notRegular(opened.st_mode);
        if (!sameFile(entry, opened))
            continue;

        const std::optional<QByteArray> content = readFrom(existing.get());
        if (!content)
            return unreadable(errno);
        const std::optional<Holder> holder = holderNamedBy(*content);
        if (holder && onAnotherHost(*holder))
            return QStringLiteral("The lock file %1 says that a Quillbox on the computer %2 works on the data in %3, "
                                  "and only one Quillbox can work on the same data at a time. If no Quillbox runs on "
                                  "%2, delete %1, then start Quillbox again.")
                .arg(path_, holder->host, directory_);
        if (holder && alive(*holder))
            return alreadyOpen;

        // Stale. Taken over only under its advisory lock, and only while it is still the file judged
        // and says the same, so that of two runs taking it over at once the one that comes second
        // never removes the lock file that the first has just made.
        if (::flock(existing.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            std::this_thread::sleep_for(BusyPause);
            continue;
        }
        if (!nameStandsFor(path, existing.get()) || readFrom(existing.get()) != content)
            continue;
        if (::unlink(path) != 0 && errno != ENOENT)
            return std::nullopt; // it cannot be replaced, so no lock file can be made here
    }
    return alreadyOpen;
}

InstanceLock::Claim InstanceLock::claim(int descriptor)
{
    // Another run that found the new file empty may be taking it over; it gets the advisory lock
    // first and removes the file, or finds it held and waits for the content.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return Claim::Lost;
    if (!writeAll(descriptor, contentForThisRun())) {
        // A full disk: nothing can be saved here either.
        if (nameStandsFor(encodedPath_.constData(), descriptor))
            ::unlink(encodedPath_.constData());
        return Claim::NoLockFile;
    }
    return nameStandsFor(encodedPath_.constData(), descriptor) ? Claim::Held : Claim::Lost;
}

void InstanceLock::release() noexcept
{
    if (descriptor_ < 0)
        return;
    // Removed before the advisory lock goes with the descriptor, so nobody takes it over between.
    if (nameStandsFor(encodedPath_.constData(), descriptor_))
        ::unlink(encodedPath_.constData());
    ::close(std::exchange(descriptor_, -1));
}

} // namespace quillbox::store

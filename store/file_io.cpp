// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/file_io.h"

#include "store/file_descriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

namespace quillbox::store {

namespace {

constexpr const char* CannotOpen = "Cannot open file";
constexpr const char* CannotCreate = "Cannot create file";
constexpr const char* CannotWrite = "Cannot write file";

// Why a name is refused; a directory needs no explaining.
constexpr const char* NotRegular = "it is not a regular file";
constexpr const char* SharedLink = "it is a symbolic link in a directory that other users can write to";
constexpr const char* SharedForeign = "it belongs to another user, in a directory that other users can write to";

[[noreturn]] void fail(const char* message, const QString& name, const std::string& reason = {})
{
    std::string text = std::string(message) + ' ' + name.toStdString();
    if (!reason.empty())
        text += ": " + reason;
    throw FileError(text);
}

// The system's own words for an error number, as strerror gives them; nothing for no error.
std::string systemReason(int error)
{
    return error == 0 ? std::string() : std::system_category().message(error);
}

// A file that cannot be opened, read or created: the system says why, except that a permission
// leaves the bare message, which users know and callers compare.
[[noreturn]] void failOpening(const char* message, const QString& name, int error)
{
    fail(message, name, error == EACCES || error == EPERM ? std::string() : systemReason(error));
}

constexpr QFileDevice::Permissions ModeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                              QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

constexpr QFileDevice::Permissions WriteBits =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

// Data files hold secrets, so a new one is private to its owner.
constexpr QFileDevice::Permissions NewFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Files created while it lives are readable and writable by their owner only, whatever the file
// system does with the mode it is asked for.
class PrivateCreation
{
public:
    PrivateCreation() : previous_(::umask(077)) {}
    PrivateCreation(const PrivateCreation&) = delete;
    PrivateCreation& operator=(const PrivateCreation&) = delete;
    ~PrivateCreation() { ::umask(previous_); }

private:
    mode_t previous_;
};

// Whether users other than the one running us may write to the directory: it is writable by
// its group or by everyone, or it belongs to someone else than us or root, who may make it so.
bool othersMayWrite(const QString& directory)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(directory).constData(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (st.st_uid != ::geteuid() && st.st_uid != 0);
}

// Whether the file already holds exactly these bytes; false when it cannot be read.
bool holds(const QString& name, std::string_view bytes)
{
    try {
        return readPlainFile(name, bytes.size() + 1) == bytes;
    } catch (const FileError&) {
        return false;
    }
}

// Why a step of QSaveFile failed: errno as the failing call left it, taken at once, since Qt
// makes further calls on its way out; Qt's text of the same error where errno was not set.
std::string saveFileReason(const QSaveFile& file, int error)
{
    return error != 0 ? systemReason(error) : file.errorString().toStdString();
}

// Every byte is handed to the file system and synced, and any error shows here, before the
// temporary file may take the old file's place. Returns why it failed, or nothing.
std::optional<std::string> writeAndSync(QSaveFile& file, std::string_view bytes)
{
    errno = 0;
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        return saveFileReason(file, errno);
    errno = 0;
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return saveFileReason(file, errno);
    // A file system that cannot sync says so with EINVAL; there is nothing more to wait for.
    if (::fsync(file.handle()) != 0 && errno != EINVAL)
        return systemReason(errno);
    return std::nullopt;
}

} // namespace

// In a directory that others may write to, they could put a link of our file's name to one of
// our own files, or a file of theirs that they can read: neither is used.
void refuseForeignEntry(const QString& name, const char* message)
{
    struct stat entry
    {
    };
    if (::lstat(QFile::encodeName(name).constData(), &entry) != 0)
        return;
    const bool link = S_ISLNK(entry.st_mode);
    if ((!link && entry.st_uid == ::geteuid()) || !othersMayWrite(QFileInfo(name).absolutePath()))
        return;
    fail(message, name, link ? SharedLink : SharedForeign);
}

bool fileExists(const QString& name)
{
    return QFileInfo::exists(name);
}

std::string readPlainFile(const QString& name, std::size_t maxBytes)
{
    const QByteArray path = QFile::encodeName(name);
    // Looked at before opening, as opening a FIFO waits for a writer and opening a device may
    // act on it; and again after, in case the name changed in between.
    struct stat st
    {
    };
    if (::stat(path.constData(), &st) != 0)
        failOpening(CannotOpen, name, errno);
    if (!S_ISREG(st.st_mode))
        fail(CannotOpen, name, S_ISDIR(st.st_mode) ? "" : NotRegular);
    const FileDescriptor file(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        failOpening(CannotOpen, name, errno);
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        fail(CannotOpen, name, NotRegular);

    std::string bytes;
    constexpr std::size_t Piece = 16384;
    while (bytes.size() < maxBytes) {
        const std::size_t have = bytes.size();
        const std::size_t want = std::min(Piece, maxBytes - have);
        bytes.resize(have + want);
        const ssize_t got = ::read(file.get(), bytes.data() + have, want);
        if (got < 0 && errno == EINTR) {
            bytes.resize(have);
            continue;
        }
        if (got < 0)
            failOpening(CannotOpen, name, errno);
        bytes.resize(have + static_cast<std::size_t>(got));
        if (got == 0)
            break;
    }
    return bytes;
}

std::string readWholeFile(const QString& name, std::size_t maxBytes)
{
    refuseForeignEntry(name, CannotOpen);
    return readPlainFile(name, maxBytes);
}

void writeWholeFile(const QString& name, std::string_view bytes, const BeforeReplacing& beforeReplacing)
{
    refuseForeignEntry(name, CannotCreate);
    const QFileInfo existing(name);
    const bool exists = existing.exists();
    QFileDevice::Permissions mode = NewFileMode;
    if (exists) {
        // A FIFO or a device is never written, nor replaced by a file.
        if (!existing.isFile())
            fail(CannotCreate, name, existing.isDir() ? "" : NotRegular);
        // Nothing to do, so nothing can fail: a file the user may not change still lets them
        // leave a page that they only looked at.
        if (holds(name, bytes))
            return;
        mode = existing.permissions() & ModeBits;
        // A rename would replace a read-only file, and root may write to it anyway; a file
        // marked read-only is refused for everyone, so it never changes behind its owner's back.
        if (!existing.isWritable() || !(mode & WriteBits))
            fail(CannotCreate, name);
    }

    // Direct writing stays off (the default): it would truncate the old file before the new
    // bytes are safe.
    QSaveFile file(name);
    bool opened = false;
    int openError = 0;
    {
        // Qt 6.4 creates the temporary file with 0666 less the umask where the file system has no
        // unnamed temporary files; until its mode is set below, nobody else may open it.
        const PrivateCreation privateCreation;
        errno = 0;
        opened = file.open(QIODevice::WriteOnly);
        openError = errno;
    }
    if (!opened)
        failOpening(CannotCreate, name, openError);
    // For an existing file Qt copies its mode with the owner's write bit added; set the mode
    // wanted here explicitly.
    errno = 0;
    if (!file.setPermissions(mode))
        failOpening(CannotCreate, name, errno);
    // Qt 6.4's commit() renames the temporary file even when flushing its buffer failed, so the
    // buffer is flushed and checked here first.
    if (const std::optional<std::string> reason = writeAndSync(file, bytes)) {
        file.cancelWriting();
        fail(CannotWrite, name, *reason);
    }
    if (exists && beforeReplacing) {
        try {
            beforeReplacing();
        } catch (...) {
            file.cancelWriting();
            throw;
        }
    }
    errno = 0;
    if (!file.commit())
        fail(CannotWrite, name, saveFileReason(file, errno));
}

} // namespace quillbox::store

#include "store/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace quillbox::store {

namespace {

[[noreturn]] void fail(const char* message, const QString& name)
{
    throw FileError(std::string(message) + ' ' + name.toStdString());
}

constexpr QFileDevice::Permissions ModeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                              QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

constexpr QFileDevice::Permissions WriteBits =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

// Data files hold secrets, so a new one is private to its owner.
constexpr QFileDevice::Permissions NewFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

bool fileExists(const QString& name)
{
    return QFileInfo::exists(name);
}

std::string readWholeFile(const QString& name, std::size_t maxBytes)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        fail("Cannot open file", name);
    std::string bytes;
    // The reported size of a special file means nothing, so read in pieces up to the limit.
    constexpr std::size_t Piece = 16384;
    while (bytes.size() < maxBytes) {
        const std::size_t have = bytes.size();
        const std::size_t want = std::min(Piece, maxBytes - have);
        bytes.resize(have + want);
        const qint64 got = file.read(bytes.data() + have, static_cast<qint64>(want));
        if (got < 0)
            fail("Cannot open file", name);
        bytes.resize(have + static_cast<std::size_t>(got));
        if (got == 0)
            break;
    }
    return bytes;
}

void writeWholeFile(const QString& name, std::string_view bytes)
{
    const QFileInfo existing(name);
    const bool exists = existing.exists();
    QFileDevice::Permissions mode = NewFileMode;
    if (exists) {
        mode = existing.permissions() & ModeBits;
        // A rename would replace a read-only file, and root may write to it anyway; a file
        // marked read-only is refused for everyone, so it never changes behind its owner's back.
        if (!existing.isWritable() || !(mode & WriteBits))
            fail("Cannot create file", name);
    }

    // Direct writing stays off (the default): it would truncate the old file before the new
    // bytes are safe.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        fail("Cannot create file", name);
    // Qt 6.4 creates the temporary file with 0666 less the umask and, for an existing file,
    // copies its mode with the owner's write bit added; set the mode wanted here explicitly.
    if (!file.setPermissions(mode))
        fail("Cannot create file", name);
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        fail("Cannot write file", name);
    }
    if (!file.commit())
        fail("Cannot write file", name);
}

} // namespace quillbox::store

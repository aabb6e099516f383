// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillbox::store {

// Owns the lock file that keeps a second Quillbox out of a data directory while one works there:
// the file it made, from acquire() until the object goes, when the file is removed if it is still
// the one made here. The file holds what QLockFile writes (process id, program name and host name,
// then the ids of the machine and of its current boot, a line each), so that a lock left by an
// older Quillbox is understood and one taken here keeps an older Quillbox out. While the lock is
// held, the file also carries an advisory lock (flock), which a run taking over a stale file must
// get first: of several runs starting at once, exactly one takes the directory.
class InstanceLock
{
public:
    static constexpr char FileName[] = "quillbox.lock";

    // The lock of that directory, not yet taken.
    explicit InstanceLock(const QString& directory);
    // Releases the lock.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock, or says why not. Returns nothing once it is taken, and also when no lock
    // file can be made in the directory at all (one the user may not write to, or a full disk):
    // nothing can be saved there either, so the run goes on without the lock. Otherwise returns
    // the message for the user, which names the directory or the lock file:
    // - a lock file of a live process of this host: another Quillbox is open there;
    // - one of another host: which host holds it, and to delete it if no Quillbox runs there;
    // - one that is not a regular file (a FIFO, a device, a directory, a symbolic link to
    //   anything): to remove it. It is never opened in a way that could wait or act on a device.
    // A lock file that is empty, holds junk, names no live process of this host, or was written
    // before this computer last started is stale, and is taken over.
    std::optional<QString> acquire();

    // Whether this object holds the lock file.
    bool held() const { return descriptor_ >= 0; }
    // The full path of the lock file.
    const QString& path() const { return path_; }

    // Removes the lock file if it is still the one made here, and gives up the lock.
    void release() noexcept;

private:
    enum class Claim {
        Held,
        Lost,
        NoLockFile,
    };
    Claim claim(int descriptor);

    QString directory_;
    QString path_;
    QByteArray encodedPath_;
    int descriptor_ = -1;
};

} // namespace quillbox::store

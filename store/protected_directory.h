// SPDX-License-Identifier: GPL-3.0-or-later
// The protection of the current directory for one run: which format each data file is read and
// written in, the key file as read at start-up, the keys while the user is logged on, what the
// key file records as under way, and the steps that convert the directory or change its key.
#pragma once

#include <QString>

#include <functional>
#include <string>
#include <string_view>

#include "store/file_io.h"
#include "store/protection.h"
#include "store/secret_key.h"

namespace quillbox::store {

// The Argon2id limits that new key files are written with; MODERATE unless a test lowered them.
PasswordHashLimits keyFileLimits();
void setKeyFileLimits(const PasswordHashLimits& limits);

// A protected file that cannot be read: damaged, of a newer format, no data key to open it, or a
// plain file where only protected files belong.
class ProtectedFileError : public FileError
{
public:
    using FileError::FileError;
};

// Called after each file a step has written; tests end the process there.
using AfterEachFile = std::function<void(const QString& name)>;
// Told of each file a step could not convert, with the reason, while the others go on.
using FailedFile = std::function<void(const QString& name, const std::string& reason)>;

class DirectoryProtection
{
public:
    // Reads the key file as it is at start-up, and notes whether protected files lie beside it.
    DirectoryProtection();

    // Whether logons go through the key file (or are refused because it is unreadable).
    bool isProtected() const { return !logonKeyFile_.empty() || !refusal_.empty(); }
    // Whether, without a key file, page or tab-name files in the protected format lie here.
    bool protectedFilesWithoutKey() const { return protectedFilesWithoutKey_; }
    static std::string missingKeyMessage();
    // Whether the keys are held, so that protected files can be read and written.
    bool unlocked() const { return !dataKey_.empty(); }

    // Opens the key file with the password and holds its keys. Returns the message for the user
    // when it does not open: "Invalid Password" for a wrong or empty one, and why no password can
    // open the directory when its key file is missing or damaged.
    std::string unlock(std::string_view password);
    // Whether the password opens the key file, without holding anything.
    bool opensWith(std::string_view password) const;
    // Wipes the keys.
    void lock() noexcept;
    // What the key file records as under way, once unlocked. A key file of the first format
    // records nothing: its directory counts as protecting while any file is still plain.
    KeyFileState state() const { return state_; }

    // The bytes of the plain format that the data file holds, whichever format it is in. Once the
    // directory is protected and no conversion is under way, a plain page or tab-name file is
    // none of ours and is refused. Throws FileError, or ProtectedFileError.
    std::string read(const QString& name) const { return read(name, name); }
    // The same for the file at path that was sealed as the data file of that name: a page's
    // version in its history.
    std::string read(const QString& path, const QString& sealedAs) const;
    // Writes the bytes of the plain format, sealed while the keys are held unless the file is the
    // settings file, which is never protected. A file that holds these bytes already, in either
    // format, is left untouched; beforeReplacing runs as writeWholeFile says.
    void write(const QString& name, std::string_view plainBytes, const BeforeReplacing& beforeReplacing = {}) const;

    // The first step of protecting: a key file with a fresh data key wrapped with the password,
    // recording that a Protect is under way. Returns the check of a password that protects
    // nothing.
    ProtectionCheck createKey(std::string_view password);
    // Records in the key file what is under way now; the keys stay.
    void recordState(KeyFileState state);
    // Converts every existing page file, the tab-name file and every version in the pages' history
    // to the format, each atomically.
    void convertFiles(FileFormat format, const AfterEachFile& afterEach, const FailedFile& failed);
    // The last step of unprotecting: removes the key file and wipes the keys.
    void removeKey();
    // A new password with a new data key: first a key file that records the change and holds
    // both keys under the new password, then every protected file (versions in the pages' history
    // among them) sealed with the new key, then
    // the key file with the new key alone. Takes effect at once: logons of this run open the new
    // key file. A crash at any point leaves every file readable with the old password (before the
    // new key file is in place) or the new one. Returns the check of a password that protects
    // nothing.
    ProtectionCheck changeKey(std::string_view newPassword, const AfterEachFile& afterEach, const FailedFile& failed);
    // Puts the data key on every file that still has the previous one, then records that nothing
    // is under way, unless a file could not be sealed.
    void finishKeyChange(const AfterEachFile& afterEach, const FailedFile& failed);

private:
    // The protected file of that name holding these bytes of the plain format.
    std::string sealed(const QString& name, std::string_view plainBytes) const;
    // The plain bytes of a protected file, opened with the data key or, while it changes, with
    // the previous one; nothing when neither opens it.
    std::optional<std::string> opened(const QString& name, std::string_view fileBytes, bool* withPreviousKey) const;
    // Why the file at path, sealed as the data file of that name, does not open.
    ProtectedFileError unopened(const QString& path, const QString& sealedAs, std::string_view fileBytes) const;
    // Writes the key file for the state with the keys held, and logons open it from now on.
    void writeKey(KeyFileState state);

    std::string logonKeyFile_;
    std::string refusal_; // why no logon can succeed, when the key file is unreadable
    bool protectedFilesWithoutKey_ = false;
    SecretKey dataKey_;
    SecretKey previousKey_;
    Wrapping wrapping_;
    KeyFileState state_ = KeyFileState::Protected;
};

} // namespace quillbox::store

// The window side of protected data files: which format each data file of the current directory
// is read and written in, the key file as read at start-up, the data key while the user is logged
// on, and the conversion of a directory between the two formats.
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

// A protected file that cannot be read: damaged, of a newer format, or no data key to open it.
class ProtectedFileError : public FileError
{
public:
    using FileError::FileError;
};

// The protection of the current directory for one run of the program.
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
    // Whether the data key is held, so that protected files can be read and written.
    bool unlocked() const { return !dataKey_.empty(); }

    // Opens the key file read at start-up with the password and holds the data key. Returns the
    // message for the user when it does not open: "Invalid Password" for a wrong or empty one,
    // and why no password can open the directory when its key file is missing or damaged.
    std::string unlock(std::string_view password);
    // Wipes the data key.
    void lock() noexcept { dataKey_.wipe(); }

    // The bytes of the plain format that the data file holds, whichever format it is in.
    // Throws FileError, or ProtectedFileError for a protected file that cannot be opened.
    std::string read(const QString& name) const;
    // Writes the bytes of the plain format, sealed while the data key is held unless the file is
    // the settings file, which is never protected. A file that holds these bytes already, in
    // either format, is left untouched.
    void write(const QString& name, std::string_view plainBytes) const;

    // Whether the key file is in place, every existing page and tab-name file is protected and
    // the key file is still the one that logons of this run open.
    bool fullyProtected() const;
    // Whether the key file on disk is another one than logons of this run open (a new password
    // was chosen in this run).
    bool keyFileChanged() const;

    // The first step of protecting: writes a new key file wrapping a fresh data key with the
    // password, or, when the key file of an unfinished conversion is in place, opens it with the
    // password. Returns the check of a password that protects nothing.
    ProtectionCheck createKey(std::string_view password);
    // Converts every existing page file and the tab-name file to the format, one after the
    // other, each atomically. afterEach runs after each file converted; a file that cannot be
    // converted is left as it is and handed to failed with the reason, and the others go on.
    void convertFiles(FileFormat format, const std::function<void(const QString& name)>& afterEach = {},
                      const std::function<void(const QString& name, const std::string& reason)>& failed = {});
    // The key file that logons of this run open.
    const std::string& logonKeyFile() const { return logonKeyFile_; }
    // The last step of unprotecting: removes the key file and wipes the data key.
    void removeKey();
    // Wraps the data key with a new password; only the key file is rewritten. Logons of this run
    // go on opening the key file read at start-up.
    ProtectionCheck changePassword(std::string_view newPassword) const;

private:
    // The protected file of that name holding these bytes of the plain format.
    std::string sealed(const QString& name, std::string_view plainBytes) const;

    std::string logonKeyFile_;
    std::string refusal_; // why no logon can succeed, when the key file is unreadable
    bool protectedFilesWithoutKey_ = false;
    SecretKey dataKey_;
};

} // namespace quillbox::store

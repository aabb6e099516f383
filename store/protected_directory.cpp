#include "store/protected_directory.h"

#include "store/data_file_names.h"

#include <QFile>

#include <sys/prctl.h>

#include <utility>
#include <vector>

namespace quillbox::store {

namespace {

PasswordHashLimits& limitsInForce()
{
    static PasswordHashLimits limits = defaultPasswordHashLimits();
    return limits;
}

const QString KeyFile = QLatin1String(KeyFileName);

// The files that a protected directory holds protected: the page files and the tab-name file.
std::vector<QString> protectableFiles()
{
    std::vector<QString> names;
    for (const char* page : PageFileNames)
        names.push_back(QLatin1String(page));
    names.push_back(QLatin1String(TabNameFileName));
    return names;
}

bool isProtectedFile(const QString& name)
{
    return fileExists(name) && fileFormat(readPlainFile(name, 1)) == FileFormat::Protected;
}

// While a protected directory is open the process leaves no core dump behind and other
// processes of the user cannot attach to it and read its memory. It stays so for the rest of the
// run, since text of the pages may linger in freed memory.
void forbidDumps()
{
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace

PasswordHashLimits keyFileLimits()
{
    return limitsInForce();
}

void setKeyFileLimits(const PasswordHashLimits& limits)
{
    limitsInForce() = limits;
}

DirectoryProtection::DirectoryProtection()
{
    const std::string damaged = ProtectionCheck{ProtectionCheck::Problem::Damaged, KeyFileName}.message();
    if (fileExists(KeyFile)) {
        forbidDumps();
        try {
            logonKeyFile_ = readWholeFile(KeyFile, KeyFileBytes + 1);
        } catch (const FileError& failure) {
            refusal_ = failure.what();
        }
        if (logonKeyFile_.empty() && refusal_.empty())
            refusal_ = damaged;
        return;
    }
    // Without a key file the directory is plain, and a file in the protected format is reported
    // by name when it is read; the other files and the logon work.
    for (const QString& name : protectableFiles()) {
        try {
            if (isProtectedFile(name)) {
                protectedFilesWithoutKey_ = true;
                return;
            }
        } catch (const FileError&) {
            // Reported when the file itself is read.
        }
    }
}

std::string DirectoryProtection::missingKeyMessage()
{
    return std::string("The key file ") + KeyFileName +
           " is missing, so the protected files of this directory cannot be read with any password";
}

std::string DirectoryProtection::unlock(std::string_view password)
{
    const std::string invalid = ProtectionCheck{ProtectionCheck::Problem::WrongPassword, {}}.message();
    if (password.empty())
        return invalid;
    if (!refusal_.empty())
        return refusal_;
    UnwrappedKey unwrapped = unwrapDataKey(logonKeyFile_, password);
    if (!unwrapped.check.ok())
        return unwrapped.check.message();
    dataKey_ = std::move(unwrapped.dataKey);
    return {};
}

std::string DirectoryProtection::read(const QString& name) const
{
    std::string bytes = readWholeFile(name, MaxProtectedFileBytes + 1);
    if (fileFormat(bytes) == FileFormat::Plain)
        return bytes;
    if (!unlocked())
        throw ProtectedFileError("Cannot read file " + name.toStdString() + ": it is protected, but the key file " +
                                 KeyFileName + " is missing, or it is damaged");
    ProtectedBytes opened = openFile(dataKey_, name.toStdString(), bytes);
    if (!opened.check.ok())
        throw ProtectedFileError(opened.check.message());
    return std::move(opened.bytes);
}

void DirectoryProtection::write(const QString& name, std::string_view plainBytes) const
{
    if (!unlocked() || name == QLatin1String(SettingsFileName)) {
        writeWholeFile(name, plainBytes);
        return;
    }
    // A file that holds this content already, in either format, is left untouched, so that
    // merely visiting a page writes nothing.
    try {
        if (fileExists(name) && read(name) == plainBytes)
            return;
    } catch (const FileError&) {
        // Damaged or unreadable: the new content replaces it.
    }
    writeWholeFile(name, sealed(name, plainBytes));
}

std::string DirectoryProtection::sealed(const QString& name, std::string_view plainBytes) const
{
    ProtectedBytes result = sealFile(dataKey_, name.toStdString(), plainBytes);
    if (!result.check.ok())
        throw FileError(result.check.message());
    return std::move(result.bytes);
}

bool DirectoryProtection::fullyProtected() const
{
    if (!fileExists(KeyFile) || keyFileChanged())
        return false;
    for (const QString& name : protectableFiles())
        if (fileExists(name) && !isProtectedFile(name))
            return false;
    return true;
}

bool DirectoryProtection::keyFileChanged() const
{
    if (!fileExists(KeyFile))
        return !logonKeyFile_.empty();
    return readWholeFile(KeyFile, KeyFileBytes + 1) != logonKeyFile_;
}

ProtectionCheck DirectoryProtection::createKey(std::string_view password)
{
    if (!logonKeyFile_.empty()) {
        // The key file of a conversion that did not finish: the files already protected use its key.
        const std::string refused = unlock(password);
        if (refused.empty())
            return {};
        return {ProtectionCheck::Problem::WrongPassword, {}};
    }
    NewKeyFile created = createKeyFile(password, keyFileLimits());
    if (!created.check.ok())
        return created.check;
    forbidDumps();
    writeWholeFile(KeyFile, created.keyFile);
    logonKeyFile_ = std::move(created.keyFile);
    dataKey_ = std::move(created.dataKey);
    return {};
}

void DirectoryProtection::convertFiles(FileFormat format, const std::function<void(const QString&)>& afterEach,
                                       const std::function<void(const QString&, const std::string&)>& failed)
{
    const bool protecting = format == FileFormat::Protected;
    for (const QString& name : protectableFiles()) {
        if (!fileExists(name))
            continue;
        try {
            // A file already in the format stays as it is.
            if (isProtectedFile(name) != protecting) {
                const std::string plain = read(name);
                writeWholeFile(name, protecting ? sealed(name, plain) : plain);
            }
        } catch (const std::exception& failure) {
            if (failed) {
                failed(name, failure.what());
                continue;
            }
            const std::string action = protecting ? "protected" : "unprotected";
            const std::string again = protecting ? "Protect" : "Unprotect";
            throw FileError(name.toStdString() + " could not be " + action + " (" + failure.what() +
                            "). Every file can still be read; " + again + " again to finish");
        }
        if (afterEach)
            afterEach(name);
    }
}

void DirectoryProtection::removeKey()
{
    if (fileExists(KeyFile) && !QFile::remove(KeyFile))
        throw FileError(std::string("Cannot remove file ") + KeyFileName);
    logonKeyFile_.clear();
    dataKey_.wipe();
}

ProtectionCheck DirectoryProtection::changePassword(std::string_view newPassword) const
{
    ProtectedBytes rewrapped = rewrapKeyFile(dataKey_, newPassword, keyFileLimits());
    if (rewrapped.check.ok())
        writeWholeFile(KeyFile, rewrapped.bytes);
    return rewrapped.check;
}

} // namespace quillbox::store

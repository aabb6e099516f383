// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/protected_directory.h"

#include "store/data_file_names.h"
#include "store/page_history.h"

#include <QFile>

#include <sys/prctl.h>

#include <optional>
#include <stdexcept>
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

// The page files and the tab-name file.
std::vector<QString> dataFiles()
{
    std::vector<QString> names;
    for (const char* page : PageFileNames)
        names.push_back(QLatin1String(page));
    names.push_back(QLatin1String(TabNameFileName));
    return names;
}

// A file that a protected directory holds protected, and the data file it is sealed as: itself,
// or for a version in the pages' history, its page file.
struct ProtectableFile
{
    QString path;
    QString sealedAs;
};

// The data files and every version of the pages.
std::vector<ProtectableFile> protectableFiles()
{
    std::vector<ProtectableFile> files;
    for (const QString& name : dataFiles())
        files.push_back({name, name});
    for (const VersionFile& version : allPageVersions())
        files.push_back({version.path, version.pageFile});
    return files;
}

bool isProtectedFile(const QString& name)
{
    return fileExists(name) && fileFormat(readPlainFile(name, 1)) == FileFormat::Protected;
}

// Whether any page or tab-name file there is has the format. A file that cannot be read counts
// for neither: it is reported when it is read itself.
bool anyFileIn(FileFormat format)
{
    for (const QString& name : dataFiles()) {
        try {
            if (fileExists(name) && isProtectedFile(name) == (format == FileFormat::Protected))
                return true;
        } catch (const FileError&) {
        }
    }
    return false;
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
    protectedFilesWithoutKey_ = anyFileIn(FileFormat::Protected);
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
    OpenedKeyFile opened = openKeyFile(logonKeyFile_, password);
    if (!opened.check.ok())
        return opened.check.message();
    dataKey_ = std::move(opened.dataKey);
    previousKey_ = std::move(opened.previousKey);
    wrapping_ = std::move(opened.wrapping);
    state_ = opened.state;
    if (state_ == KeyFileState::Unrecorded)
        state_ = anyFileIn(FileFormat::Plain) ? KeyFileState::Protecting : KeyFileState::Protected;
    return {};
}

bool DirectoryProtection::opensWith(std::string_view password) const
{
    return refusal_.empty() && !logonKeyFile_.empty() && openKeyFile(logonKeyFile_, password).check.ok();
}

void DirectoryProtection::lock() noexcept
{
    dataKey_.wipe();
    previousKey_.wipe();
    wrapping_.key.wipe();
}

std::optional<std::string> DirectoryProtection::opened(const QString& name, std::string_view fileBytes,
                                                       bool* withPreviousKey) const
{
    const std::string fileName = name.toStdString();
    for (const SecretKey* key : {&dataKey_, &previousKey_}) {
        if (key->empty())
            continue;
        ProtectedBytes result = openFile(*key, fileName, fileBytes);
        if (result.check.ok()) {
            if (withPreviousKey)
                *withPreviousKey = key == &previousKey_;
            return std::move(result.bytes);
        }
    }
    return std::nullopt;
}

std::string DirectoryProtection::read(const QString& path, const QString& sealedAs) const
{
    std::string bytes = readWholeFile(path, MaxProtectedFileBytes + 1);
    if (fileFormat(bytes) == FileFormat::Plain) {
        // Once every file is protected, a plain page or tab-name file was put here by someone
        // else. The settings file is never protected.
        const bool converting = state_ == KeyFileState::Protecting || state_ == KeyFileState::Unprotecting;
        if (unlocked() && !converting && sealedAs != QLatin1String(SettingsFileName))
            throw ProtectedFileError(path.toStdString() +
                                     " is not protected: it was not written by Quillbox with this directory's key");
        return bytes;
    }
    if (!unlocked())
        throw ProtectedFileError("Cannot read file " + path.toStdString() + ": it is protected, but the key file " +
                                 KeyFileName + " is missing, or it is damaged");
    if (std::optional<std::string> plain = opened(sealedAs, bytes, nullptr))
        return std::move(*plain);
    throw unopened(path, sealedAs, bytes);
}

ProtectedFileError DirectoryProtection::unopened(const QString& path, const QString& sealedAs,
                                                 std::string_view fileBytes) const
{
    // Opened with the data key for the reason, and named as the user finds the file.
    ProtectionCheck check = openFile(dataKey_, sealedAs.toStdString(), fileBytes).check;
    check.file = path.toStdString();
    return ProtectedFileError(check.message());
}

void DirectoryProtection::write(const QString& name, std::string_view plainBytes,
                                const BeforeReplacing& beforeReplacing) const
{
    if (!unlocked() || name == QLatin1String(SettingsFileName)) {
        writeWholeFile(name, plainBytes, beforeReplacing);
        return;
    }
    // A file that holds this content already, in either format, is left untouched, so that
    // merely visiting a page writes nothing.
    try {
        if (fileExists(name) && read(name) == plainBytes)
            return;
    } catch (const FileError&) {
        // Damaged, unreadable or none of ours: the new content replaces it.
    }
    writeWholeFile(name, sealed(name, plainBytes), beforeReplacing);
}

std::string DirectoryProtection::sealed(const QString& name, std::string_view plainBytes) const
{
    ProtectedBytes result = sealFile(dataKey_, name.toStdString(), plainBytes);
    if (!result.check.ok())
        throw FileError(result.check.message());
    return std::move(result.bytes);
}

void DirectoryProtection::writeKey(KeyFileState state)
{
    std::string keyFile =
        writeKeyFile(wrapping_, state, dataKey_, state == KeyFileState::ChangingKey ? &previousKey_ : nullptr);
    writeWholeFile(KeyFile, keyFile);
    logonKeyFile_ = std::move(keyFile);
    state_ = state;
}

ProtectionCheck DirectoryProtection::createKey(std::string_view password)
{
    Wrapping wrapping = deriveWrapping(password, keyFileLimits());
    if (!wrapping.check.ok())
        return wrapping.check;
    forbidDumps();
    wrapping_ = std::move(wrapping);
    dataKey_ = SecretKey::generate();
    previousKey_.wipe();
    writeKey(KeyFileState::Protecting);
    return {};
}

void DirectoryProtection::recordState(KeyFileState state)
{
    if (state != KeyFileState::ChangingKey)
        previousKey_.wipe();
    writeKey(state);
}

void DirectoryProtection::convertFiles(FileFormat format, const AfterEachFile& afterEach, const FailedFile& failed)
{
    const bool protecting = format == FileFormat::Protected;
    for (const auto& [path, sealedAs] : protectableFiles()) {
        if (!fileExists(path))
            continue;
        try {
            // A file already in the format stays as it is.
            if (isProtectedFile(path) != protecting) {
                const std::string plain = read(path, sealedAs);
                writeWholeFile(path, protecting ? sealed(sealedAs, plain) : plain);
                if (afterEach)
                    afterEach(path);
            }
        } catch (const std::exception& failure) {
            failed(path, failure.what());
        }
    }
}

void DirectoryProtection::removeKey()
{
    if (fileExists(KeyFile) && !QFile::remove(KeyFile))
        throw FileError(std::string("Cannot remove file ") + KeyFileName);
    logonKeyFile_.clear();
    lock();
    state_ = KeyFileState::Protected;
}

ProtectionCheck DirectoryProtection::changeKey(std::string_view newPassword, const AfterEachFile& afterEach,
                                               const FailedFile& failed)
{
    // A change under way must finish first: files may still have the previous key.
    if (!unlocked() || state_ != KeyFileState::Protected)
        throw std::logic_error("the key changes only in a protected directory with nothing under way");
    Wrapping wrapping = deriveWrapping(newPassword, keyFileLimits());
    if (!wrapping.check.ok())
        return wrapping.check;
    SecretKey fresh = SecretKey::generate();
    previousKey_ = std::move(dataKey_);
    dataKey_ = std::move(fresh);
    wrapping_ = std::move(wrapping);
    writeKey(KeyFileState::ChangingKey);
    if (afterEach)
        afterEach(KeyFile);
    finishKeyChange(afterEach, failed);
    return {};
}

void DirectoryProtection::finishKeyChange(const AfterEachFile& afterEach, const FailedFile& failed)
{
    bool everyFile = true;
    for (const auto& [path, sealedAs] : protectableFiles()) {
        try {
            if (!isProtectedFile(path))
                continue;
            const std::string bytes = readWholeFile(path, MaxProtectedFileBytes + 1);
            bool withPreviousKey = false;
            const std::optional<std::string> plain = opened(sealedAs, bytes, &withPreviousKey);
            if (!plain)
                throw unopened(path, sealedAs, bytes);
            if (!withPreviousKey)
                continue;
            writeWholeFile(path, sealed(sealedAs, *plain));
            if (afterEach)
                afterEach(path);
        } catch (const std::exception& failure) {
            everyFile = false;
            failed(path, failure.what());
        }
    }
    if (everyFile)
        recordState(KeyFileState::Protected);
}

} // namespace quillbox::store

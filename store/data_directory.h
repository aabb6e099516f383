// SPDX-License-Identifier: GPL-3.0-or-later
// store/ — the data directory of one run, and its one owner: the names of its eleven data files,
// the instance lock, the logon check (plain and protected), the data key, reading and writing
// lines of text through the one save check, and the tab names and settings. Qt Core only: it
// knows nothing of the window, which shows what it reads and hands it what the user typed.
#pragma once

#include "store/data_file.h"
#include "store/data_file_names.h"
#include "store/file_io.h"
#include "store/instance_lock.h"
#include "store/page_history.h"
#include "store/protected_directory.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace quillbox::store {

// Lines of text refused by the save check before anything was written; what() names the line
// and says what to do.
class SaveRefusedError : public FileError
{
public:
    using FileError::FileError;
};

// Lines of the settings file.
enum SettingsLine {
    PasswordLine = 0,
    ReservedLine = 1,
    FontNameLine = 2,
    FontSizeLine = 3,
};

class DataDirectory
{
public:
    using ByteLines = std::vector<std::string>;

    // The data files, by name relative to the current directory.
    static QString pageFile(int textPage); // 0 for the first text page
    static const QString TabNameFile;
    static const QString SettingsFile;
    static const QString KeyFile;
    static QStringList defaultTabNames();
    // The lines of a fresh settings file; the password is the build's default.
    static QStringList defaultSettings();

    // The current directory. Reads the key file as it is now; logons of this run open that one.
    DataDirectory();

    // Takes the directory for this run, so that no second Quillbox works on it: nothing once it
    // is taken (or when no lock file can be made there at all), otherwise the message that says
    // why not (store/instance_lock.h). Held until the object goes.
    std::optional<QString> lockInstance() { return instanceLock_.acquire(); }
    bool instanceLocked() const { return instanceLock_.held(); }

    // Why no password is accepted in a run whose settings file could not be read or created:
    // said at start-up and again at every logon attempt of that run.
    static QString noPasswordReason();

    // The one save check of every data file: the UTF-8 lines that read back exactly as the text
    // stands. A refusal names what the file holds (pageCaption names a page) and the line, and
    // counts bytes where its limit does.
    static ByteLines storableLines(const QStringList& text, const QString& fileName, const QString& pageCaption = {});
    static QString refusal(const SaveCheck& check, const QString& fileName, const QString& pageCaption = {});
    // The text of deciphered lines read from a data file.
    static QStringList textOf(const ByteLines& plainLines);

    // The enciphered lines of a data file in either format. Throws FileError, or
    // ProtectedFileError for a protected file that does not open.
    ByteLines readDataFile(const QString& name) const;
    // Writes enciphered lines in the directory's format. A page file that the write replaces is
    // kept in the page's history first; when it cannot be, nothing is written and the FileError
    // says why, naming the page by pageCaption. Throws FileError.
    void writeDataFile(const QString& name, const ByteLines& cipherLines, const QString& pageCaption = {}) const;
    // readDataFile deciphered, as text.
    QStringList readTextLines(const QString& name) const;
    // The save check, then the lines enciphered and written. Throws SaveRefusedError or FileError.
    void writeTextLines(const QString& name, const QStringList& text, const QString& pageCaption = {}) const;

    // An earlier version of a page, as its history keeps it: when it was kept and its text, or why
    // it cannot be read.
    struct PageVersion
    {
        QDateTime keptAt;
        QStringList text;
        std::optional<QString> unreadable;
    };
    // The versions of a page file, newest first (store/page_history.h), read as the page is.
    std::vector<PageVersion> pageHistory(const QString& pageFile) const;

    // Whether logons go through the key file (or are refused because it is missing or damaged).
    bool isProtected() const { return protection_.isProtected(); }
    // Whether the data key is held: a protected directory is open.
    bool unlocked() const { return protection_.unlocked(); }
    // Whether the typed password opens the data: nothing when it does, otherwise the message for
    // the user. A plain directory compares it with the password in force, of which there is none
    // when the settings could not be read; a protected one opens the key file and holds the key.
    std::optional<QString> logOn(const QString& typed, const std::optional<QString>& passwordInForce);
    // Wipes the data key: protected files stay shut until the next logon.
    void lock() noexcept { protection_.lock(); }

    // The tab names to show at start-up: those of the file, written with the defaults when it is
    // missing; in a protected directory the defaults, as its file opens only after the logon.
    QStringList tabNamesAtStart() const;
    QStringList loadTabNames() const;
    // Writes the names, checked first (every page needs a name); returns them as the file now
    // gives them back.
    QStringList saveTabNames(const QStringList& names) const;
    // The lines of the settings file, written with the defaults when it is missing.
    QStringList loadSettings() const;
    // Writes the settings lines, checked first; the settings file is never protected.
    void saveSettings(const QStringList& lines) const;

    // Protection: the opt-in encryption of the page and tab-name files with a key made from a
    // password (store/PROTECTED_FORMAT.md).

    // The shortest and longest password of a plain directory, which its settings file keeps.
    static constexpr std::size_t MinPlainPasswordBytes = 3;
    static constexpr std::size_t MaxPlainPasswordBytes = 10;
    // The shortest and longest password that protects a directory.
    static constexpr std::size_t MinProtectedPasswordBytes = 8;
    static constexpr std::size_t MaxProtectedPasswordBytes = 128;

    // What a protected directory has under way, as its key file records it: a Protect or an
    // Unprotect that stopped before every file was converted, or a new password whose data key
    // has not yet been put on every file.
    enum class Conversion {
        None,
        Protecting,
        Unprotecting,
        ChangingKey,
    };

    // The outcome of a step of protection: refused before anything changed (a wrong password, a
    // password that may not protect), or done, with the files it could not convert, each named
    // with what the user can do. Failures to write the key file or the settings throw FileError.
    struct ProtectionOutcome
    {
        std::optional<QString> refusal; // for the plain message box
        QStringList blocked;            // one sentence a file, for the error box
    };

    // Why a new password may not protect the directory: the two entries differ, it is shorter
    // or longer than the limits above, it is the built-in password, or the settings file has held
    // it (any old copy of that file gives it away); nothing when it may.
    std::optional<QString> protectedPasswordRefusal(const QString& password, const QString& confirmation) const;
    // Protects a plain directory with a new password typed twice: the key file, then the
    // settings' password line emptied, then every page and tab-name file, then the key file
    // records that nothing is under way. afterEach runs after every file written.
    ProtectionOutcome protect(const QString& newPassword, const QString& confirmation,
                              const AfterEachFile& afterEach = {});
    // Whether the Protection mode offers Unprotect: the directory is protected and no Protect is
    // under way.
    bool canUnprotect() const;
    // Unprotects with the password, which must open the key file and fit the settings'
    // password line (at most 10 bytes): every file to the plain format, the password line
    // written, the key file removed last.
    ProtectionOutcome unprotect(const QString& password, const AfterEachFile& afterEach = {});
    // A new password for a protected directory: the current one, then the new one typed twice.
    // Takes effect at once, with a new data key put on every protected file.
    ProtectionOutcome changePassword(const QString& current, const QString& newPassword, const QString& confirmation,
                                     const AfterEachFile& afterEach = {});
    // What is under way once a logon has opened the key file.
    Conversion conversionUnderWay() const;
    // Finishes what is under way with the password of the logon that found it.
    ProtectionOutcome finishConversion(const QString& password, const AfterEachFile& afterEach = {});

private:
    // Enciphers lines that passed the save check and writes them.
    void writeStorableLines(const QString& name, ByteLines plainLines, const QString& pageCaption = {}) const;
    // The password the settings file holds, as a plain directory's logon takes it.
    QString settingsPassword() const;
    // The rest of a Protect: the password line emptied, every file protected, and, when none
    // was left behind, the key file records that nothing is under way.
    ProtectionOutcome finishProtecting(const AfterEachFile& afterEach);
    // The lines of a data file, or the defaults, written there when it is missing.
    QStringList readOrCreate(const QString& name, const QStringList& defaults) const;

    InstanceLock instanceLock_;
    DirectoryProtection protection_;
};

// The lines of the settings file with one line replaced; a list too short for it is lengthened
// by empty lines.
QStringList withSettingsLine(QStringList lines, SettingsLine line, const QString& text);

} // namespace quillbox::store

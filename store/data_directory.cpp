// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/data_directory.h"

#include "build_settings.h"
#include "store/line_cipher.h"
#include "text/utf8.h"

#include <QDir>

#include <array>
#include <stdexcept>
#include <utility>

namespace quillbox::store {

namespace {

// What a refusal says of each problem, with %1 for the page's caption and %2 for the line.
struct RefusalWords
{
    const char* lineTooLong;
    const char* unstorable;
    const char* fileTooLarge;
};

// Only the page wording uses %1. The tab-name and settings wordings have no %1, so the caption
// replacement leaves them unchanged. None of the three fileTooLarge texts has a placeholder.
constexpr RefusalWords PageRefusal{
    "Cannot save the page %1: its line %2 is longer than the 255 bytes a line can hold (accented and non-Latin "
    "letters take two to four bytes each). Break it into shorter lines, then save again",
    "Cannot save the page %1: its line %2 holds a control character that cannot be stored. Remove it, then save "
    "again",
    "Cannot save the page %1: it holds more than the 32,758 bytes of text a page can hold, and could not be read "
    "back. Move some of it to another page, then save again",
};
constexpr RefusalWords TabNamesRefusal{
    "Cannot save the tab names: the name on line %2 is longer than the 255 bytes a line can hold (accented and "
    "non-Latin letters take two to four bytes each). Shorten it, then save again",
    "Cannot save the tab names: the name on line %2 holds a control character that cannot be stored. Remove it, "
    "then save again",
    "Cannot save the tab names: they hold more than the 32,758 bytes of text a file can hold, and could not be read "
    "back. Remove some lines, then save again",
};
constexpr RefusalWords SettingsRefusal{
    "Cannot save the settings: line %2 of the settings file is longer than the 255 bytes a line can hold",
    "Cannot save the settings: line %2 of the settings file holds a control character that cannot be stored",
    "Cannot save the settings: the settings file would hold more than the 32,758 bytes of text a file can hold, and "
    "could not be read back",
};

// The wording is chosen by exact file name. Any name other than the settings or tab-name file,
// including every page file, gets the page wording.
const RefusalWords& refusalWords(const QString& fileName)
{
    if (fileName == DataDirectory::SettingsFile)
        return SettingsRefusal;
    if (fileName == DataDirectory::TabNameFile)
        return TabNamesRefusal;
    return PageRefusal;
}

// The QString is encoded to UTF-8 bytes and held in a std::string. The save check, the cipher and
// the exception texts all work on these bytes.
std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

// These are Latin-1 views of the fixed names, so the names can hold only Latin-1 characters.
const QString DataDirectory::TabNameFile = QLatin1String(TabNameFileName);
const QString DataDirectory::SettingsFile = QLatin1String(SettingsFileName);
const QString DataDirectory::KeyFile = QLatin1String(KeyFileName);

// The index is taken through at(). A page outside PageFileNames therefore throws std::out_of_range
// instead of reading past the table. A negative page becomes a huge size_t and throws too.
QString DataDirectory::pageFile(int textPage)
{
    return QLatin1String(PageFileNames.at(static_cast<std::size_t>(textPage)));
}

QStringList DataDirectory::defaultTabNames()
{
    QStringList names;
    for (const char* name : DefaultTabNames)
        names.append(QString::fromUtf8(name));
    return names;
}

// The order follows SettingsLine: PasswordLine 0, ReservedLine 1, FontNameLine 2, FontSizeLine 3.
QStringList DataDirectory::defaultSettings()
{
    // The reserved line is left empty.
    return {QString::fromUtf8(build::DefaultPassword), QString(), QStringLiteral("Times New Roman"),
            QStringLiteral("10")};
}

// The lock is only set up on the current directory here. Nothing is taken until lockInstance calls
// acquire.
DataDirectory::DataDirectory() : instanceLock_(QDir::currentPath())
{
}

QString DataDirectory::noPasswordReason()
{
    return QStringLiteral("No password can be accepted in this run, because the settings file %1, which holds the "
                          "password, could not be read or created. Make that file readable, or this folder "
                          "writable, then start Quillbox again")
        .arg(SettingsFile);
}

QString DataDirectory::refusal(const SaveCheck& check, const QString& fileName, const QString& pageCaption)
{
    const RefusalWords& words = refusalWords(fileName);
    const char* text = nullptr;
    switch (check.problem) {
    case SaveCheck::Problem::LineTooLong:
        text = words.lineTooLong;
        break;
    case SaveCheck::Problem::UnstorableByte:
        text = words.unstorable;
        break;
    case SaveCheck::Problem::FileTooLarge:
        text = words.fileTooLarge;
        break;
    case SaveCheck::Problem::None:
        return {};
    }
    QString message = QString::fromUtf8(text);
    // Replaced one after the other, so that a caption holding "%2" stays as it is.
    message.replace(QLatin1String("%2"), QString::number(check.line + 1));
    message.replace(QLatin1String("%1"), pageCaption);
    return message;
}

// Each line is encoded to UTF-8, and checkSave judges the whole list. The first problem it reports
// becomes a SaveRefusedError worded for this file. The lines are returned still plain; encrypting
// them is left to the caller.
DataDirectory::ByteLines DataDirectory::storableLines(const QStringList& text, const QString& fileName,
                                                      const QString& pageCaption)
{
    ByteLines lines;
    lines.reserve(static_cast<std::size_t>(text.size()));
    for (const QString& line : text)
        lines.push_back(utf8(line));
    // Lines that would not read back exactly as they stand are refused whole: nothing is cut.
    if (const SaveCheck check = checkSave(lines); !check.ok())
        throw SaveRefusedError(utf8(refusal(check, fileName, pageCaption)));
    return lines;
}

// This turns deciphered byte lines back into text, one entry per line and in the same order.
QStringList DataDirectory::textOf(const ByteLines& plainLines)
{
    QStringList text;
    text.reserve(static_cast<qsizetype>(plainLines.size()));
    for (const std::string& line : plainLines) {
        // Lines that are no UTF-8 come from files written elsewhere in a single-byte code page;
        // they are read as such, so that the next save does not lose them.
        const std::string kept = lineText(line);
        text.append(QString::fromUtf8(kept.data(), static_cast<qsizetype>(kept.size())));
    }
    return text;
}

// protection_.read returns the file's contents in whichever format it is stored. parseDataFile
// then splits them into lines that are still enciphered.
DataDirectory::ByteLines DataDirectory::readDataFile(const QString& name) const
{
    return parseDataFile(protection_.read(name));
}

// Tab names and settings are written straight away. Only a page file passes a step that
// keepCurrentVersion runs inside the write.
void DataDirectory::writeDataFile(const QString& name, const ByteLines& cipherLines, const QString& pageCaption) const
{
    if (!isPageFile(name)) {
        protection_.write(name, formatDataFile(cipherLines));
        return;
    }
    // Nothing of a page is replaced without its version: the version is on the disk before the
    // new file takes the old one's place.
    protection_.write(name, formatDataFile(cipherLines), [&] {
        try {
            keepCurrentVersion(name);
        } catch (const FileError& failure) {
            // The three arguments fill %1 with the caption, %2 with the original reason and %3
            // with the history folder's name.
            throw FileError(
                utf8(QStringLiteral("Cannot save the page %1: the text it replaces could not be kept in "
                                    "its history in the folder %3 (%2). The page was not saved; once "
                                    "that is dealt with, save again")
                         .arg(pageCaption, QString::fromStdString(failure.what()), QLatin1String(HistoryFolderName))));
        }
    });
    // This is reached only when the write returned. A write that threw, including a failed keep,
    // leaves the page's history untouched.
    removeOldVersions(name);
}

// Lines are deciphered in place, then turned into text.
QStringList DataDirectory::readTextLines(const QString& name) const
{
    ByteLines lines = readDataFile(name);
    encrypt(lines, Decipher);
    return textOf(lines);
}

// If the save check refuses, nothing is encrypted or written.
void DataDirectory::writeTextLines(const QString& name, const QStringList& text, const QString& pageCaption) const
{
    writeStorableLines(name, storableLines(text, name, pageCaption), pageCaption);
}

// The versions are walked from the end of pageVersions, so the history lists them in the reverse
// of the order that call gives. Every version gets an entry, readable or not. A damaged one
// carries only its time and the reason from the exception.
std::vector<DataDirectory::PageVersion> DataDirectory::pageHistory(const QString& pageFile) const
{
    std::vector<PageVersion> history;
    const std::vector<VersionFile> versions = pageVersions(pageFile);
    for (auto version = versions.rbegin(); version != versions.rend(); ++version) {
        PageVersion& kept = history.emplace_back();
        kept.keptAt = version->keptAt;
        // One version that does not read (damaged, or none of ours) leaves the others readable.
        try {
            // The page file's name is passed along with the version's path, so the version is
            // opened as that page.
            ByteLines lines = parseDataFile(protection_.read(version->path, pageFile));
            encrypt(lines, Decipher);
            kept.text = textOf(lines);
        } catch (const std::exception& failure) {
            kept.unreadable = QString::fromStdString(failure.what());
        }
    }
    return history;
}

// A plain directory compares the typed text exactly, case included, with the password in force. A
// protected one hands it to unlock, where an empty answer means the logon succeeded.
std::optional<QString> DataDirectory::logOn(const QString& typed, const std::optional<QString>& passwordInForce)
{
    if (!isProtected()) {
        if (!passwordInForce)
            return noPasswordReason() + QLatin1Char('.');
        // Protect empties the password line, as the key file proves the password from then on; a
        // directory in that state without its key file opens to no password.
        if (passwordInForce->isEmpty() && protection_.protectedFilesWithoutKey())
            return QString::fromStdString(protection_.missingKeyMessage());
        if (typed == *passwordInForce)
            return std::nullopt;
        return QStringLiteral("Invalid Password");
    }
    // The password goes to unlock as UTF-8 bytes, the same form protect and changePassword use.
    const std::string refused = protection_.unlock(utf8(typed));
    if (refused.empty())
        return std::nullopt;
    return QString::fromStdString(refused);
}

QStringList DataDirectory::tabNamesAtStart() const
{
    return isProtected() ? defaultTabNames() : loadTabNames();
}

// A missing file is written with the defaults, and those defaults are returned as given, not read
// back. A failed write throws SaveRefusedError or FileError, so no defaults are returned then.
QStringList DataDirectory::readOrCreate(const QString& name, const QStringList& defaults) const
{
    if (fileExists(name))
        return readTextLines(name);
    writeTextLines(name, defaults);
    return defaults;
}

QStringList DataDirectory::loadTabNames() const
{
    return readOrCreate(TabNameFile, defaultTabNames());
}

// The lines are taken by value because they are enciphered in place before the write.
void DataDirectory::writeStorableLines(const QString& name, ByteLines plainLines, const QString& pageCaption) const
{
    encrypt(plainLines, Encipher);
    writeDataFile(name, plainLines, pageCaption);
}

QStringList DataDirectory::saveTabNames(const QStringList& names) const
{
    // The save check runs before the empty-name check, so an overlong or unstorable line is
    // reported before an empty one.
    ByteLines lines = storableLines(names, TabNameFile);
    // A page without a name could not be found again.
    for (int page = 0; page < PageFileCount; ++page)
        if (names.value(page).trimmed().isEmpty())
            throw SaveRefusedError(utf8(QStringLiteral("Cannot save the tab names: line %1 is empty, and its page "
                                                       "would have no name. Give every page a name, then save again")
                                            .arg(page + 1)));
    // Only the first PageFileCount lines are checked for a name. value() gives an empty string
    // past the end, so a list shorter than PageFileCount is refused at the line after its last
    // name. A name of spaces only counts as empty. Lines beyond PageFileCount may be empty.
    writeStorableLines(TabNameFile, std::move(lines));
    // A file that is gone again already is nothing to read: the names stand as written.
    return fileExists(TabNameFile) ? readTextLines(TabNameFile) : names;
}

QStringList DataDirectory::loadSettings() const
{
    return readOrCreate(SettingsFile, defaultSettings());
}

// The name is SettingsFile, so a refusal uses the settings wording.
void DataDirectory::saveSettings(const QStringList& lines) const
{
    writeTextLines(SettingsFile, lines);
}

// The checks run in this order: the two entries, the byte length, the built-in password, then the
// settings password. For example, "abc" typed twice passes the first check and is refused at the
// second, being 3 bytes against a minimum of 8.
std::optional<QString> DataDirectory::protectedPasswordRefusal(const QString& password,
                                                               const QString& confirmation) const
{
    if (password != confirmation)
        return QStringLiteral("The two entries of the new password differ. Type the same password in both");
    const auto bytes = static_cast<std::size_t>(password.toUtf8().size());
    if (bytes < MinProtectedPasswordBytes || bytes > MaxProtectedPasswordBytes)
        return QStringLiteral("A password that protects the pages must be at least %1 and at most %2 bytes long (a "
                              "plain Latin letter takes one byte, accented and non-Latin letters two to four)")
            .arg(MinProtectedPasswordBytes)
            .arg(MaxProtectedPasswordBytes);
    if (password == QString::fromUtf8(build::DefaultPassword))
        return QStringLiteral("The built-in password cannot protect the pages: everyone who has read Quillbox's "
                              "instructions knows it. Choose another");
    // settingsPassword is cut to at most 10 bytes, and a protecting password has at least 8. Only
    // passwords of 8 to 10 bytes can match here.
    if (settingsPassword() == password)
        return QStringLiteral("The password the settings file holds cannot protect the pages: any earlier copy of "
                              "that file gives it away. Choose a password you have never used while this folder was "
                              "unprotected");
    return std::nullopt;
}

// loadSettings writes the default settings when the file is missing, so this call can create it.
// The password line is cut to MaxPlainPasswordBytes, as a plain logon takes it. Any FileError, a
// SaveRefusedError included, gives an empty string.
QString DataDirectory::settingsPassword() const
{
    try {
        const std::string line = utf8(loadSettings().value(PasswordLine));
        return QString::fromStdString(std::string(text::utf8Prefix(line, MaxPlainPasswordBytes)));
    } catch (const FileError&) {
        return {};
    }
}

namespace {

// Collects the files a step could not convert, each in a sentence that says what the user can do.
class BlockedFiles
{
public:
    // Only the pointer to the sentence is kept. Every sentence passed here is a constexpr literal,
    // which lives for the whole run.
    explicit BlockedFiles(const char* sentence) : sentence_(sentence) {}
    FailedFile collector()
    {
        // The lambda holds this, so the BlockedFiles must outlive the conversion that calls it.
        // Each use keeps it as a local until the outcome is returned.
        return [this](const QString& name, const std::string& reason) {
            // In each sentence, %1 is the file's name and %2 is the reason given.
            files_.append(QString::fromUtf8(sentence_).arg(name, QString::fromStdString(reason)));
        };
    }
    QStringList files() const { return files_; }

private:
    const char* sentence_;
    QStringList files_;
};

// These are three sentences, one for each step that converts files: protect, unprotect and taking
// a new key.
constexpr const char* NotProtected = "%1 could not be protected (%2). Repair it, or move it out of this folder, then "
                                     "finish with the Protection button on the Options page";
constexpr const char* NotUnprotected = "%1 could not be unprotected (%2), so it stays protected. Restore it from a "
                                       "backup, or delete it and lose that page, then Unprotect again";
constexpr const char* NotRekeyed = "%1 could not take the new key (%2). Restore it from a backup, or delete it and "
                                   "lose that page; the next logon finishes the change";

} // namespace

// The caller must check isProtected first, as a protected directory is a logic_error here. A
// refused password returns before any file is written.
DataDirectory::ProtectionOutcome DataDirectory::protect(const QString& newPassword, const QString& confirmation,
                                                        const AfterEachFile& afterEach)
{
    if (isProtected())
        throw std::logic_error("the directory is protected already");
    if (std::optional<QString> refused = protectedPasswordRefusal(newPassword, confirmation))
        return {std::move(refused), {}};
    // The settings that are written after the key file are checked before it, so that a refusal
    // changes nothing.
    storableLines(withSettingsLine(loadSettings(), PasswordLine, {}), SettingsFile);
    // The key file comes first, so that from here on the directory counts as protected. If
    // creating it fails, a FileError is thrown before the settings or any data file is touched.
    const ProtectionCheck check = protection_.createKey(utf8(newPassword));
    if (!check.ok())
        throw FileError(check.message());
    if (afterEach)
        afterEach(KeyFile);
    return finishProtecting(afterEach);
}

// A Protecting state found by finishConversion also lands here. The password line is rewritten
// only while it still holds a password, so a resumed run does not write the settings again.
DataDirectory::ProtectionOutcome DataDirectory::finishProtecting(const AfterEachFile& afterEach)
{
    // The key file proves the password from now on; the settings file keeps none.
    if (!settingsPassword().isEmpty()) {
        saveSettings(withSettingsLine(loadSettings(), PasswordLine, {}));
        if (afterEach)
            afterEach(SettingsFile);
    }
    BlockedFiles blocked(NotProtected);
    protection_.convertFiles(FileFormat::Protected, afterEach, blocked.collector());
    // The key file records Protected only when no file was blocked. Otherwise its recorded state
    // is left as it was.
    if (blocked.files().isEmpty()) {
        protection_.recordState(KeyFileState::Protected);
        if (afterEach)
            afterEach(KeyFile);
    }
    return {std::nullopt, blocked.files()};
}

bool DataDirectory::canUnprotect() const
{
    const KeyFileState state = protection_.state();
    // The key must be held and the key file must record Protected or Unprotecting. Any other
    // state, or a locked directory, offers no Unprotect.
    return unlocked() && (state == KeyFileState::Protected || state == KeyFileState::Unprotecting);
}

// The password is checked against the key file before its length. An 11-byte password that opens
// the key file is still refused, because the settings' password line holds at most 10 bytes.
DataDirectory::ProtectionOutcome DataDirectory::unprotect(const QString& password, const AfterEachFile& afterEach)
{
    if (!unlocked() || !protection_.opensWith(utf8(password)))
        return {QStringLiteral("Invalid Password"), {}};
    if (static_cast<std::size_t>(password.toUtf8().size()) > MaxPlainPasswordBytes)
        return {QStringLiteral("An unprotected folder keeps a password of at most %1 bytes, and this one is longer. "
                               "Choose a shorter password with New Password first, then Unprotect")
                    .arg(MaxPlainPasswordBytes),
                {}};
    // Unprotecting is recorded before any file changes. A rerun through finishConversion finds it
    // already recorded and writes the key file no more.
    if (protection_.state() != KeyFileState::Unprotecting) {
        protection_.recordState(KeyFileState::Unprotecting);
        if (afterEach)
            afterEach(KeyFile);
    }
    BlockedFiles blocked(NotUnprotected);
    protection_.convertFiles(FileFormat::Plain, afterEach, blocked.collector());
    // A blocked file stops the step here. The settings are left alone, and the key file stays with
    // Unprotecting recorded.
    if (!blocked.files().isEmpty())
        return {std::nullopt, blocked.files()};
    // The password goes back into the settings only after every file is plain. The key file is
    // removed last.
    saveSettings(withSettingsLine(loadSettings(), PasswordLine, password));
    if (afterEach)
        afterEach(SettingsFile);
    protection_.removeKey();
    return {};
}

DataDirectory::ProtectionOutcome DataDirectory::changePassword(const QString& current, const QString& newPassword,
                                                               const QString& confirmation,
                                                               const AfterEachFile& afterEach)
{
    // The current password must open the key file. No conversion may be under way, and the new
    // password must pass protectedPasswordRefusal. All of this is settled before changeKey writes
    // anything.
    if (!unlocked() || !protection_.opensWith(utf8(current)))
        return {QStringLiteral("Invalid Password"), {}};
    if (conversionUnderWay() != Conversion::None)
        return {QStringLiteral("A change of this folder's protection has not finished yet. Log on again to finish it, "
                               "then choose the new password"),
                {}};
    if (std::optional<QString> refused = protectedPasswordRefusal(newPassword, confirmation))
        return {std::move(refused), {}};
    BlockedFiles blocked(NotRekeyed);
    const ProtectionCheck check = protection_.changeKey(utf8(newPassword), afterEach, blocked.collector());
    if (!check.ok())
        throw FileError(check.message());
    return {std::nullopt, blocked.files()};
}

DataDirectory::Conversion DataDirectory::conversionUnderWay() const
{
    // A locked directory reports nothing under way, because its key file's state is not consulted
    // until a logon holds the key.
    if (!unlocked())
        return Conversion::None;
    switch (protection_.state()) {
    case KeyFileState::Protecting:
        return Conversion::Protecting;
    case KeyFileState::Unprotecting:
        return Conversion::Unprotecting;
    case KeyFileState::ChangingKey:
        return Conversion::ChangingKey;
    case KeyFileState::Protected:
    // A Protected state means nothing remains to finish; Unrecorded is treated the same way.
    case KeyFileState::Unrecorded:
        break;
    }
    return Conversion::None;
}

DataDirectory::ProtectionOutcome DataDirectory::finishConversion(const QString& password,
                                                                 const AfterEachFile& afterEach)
{
    switch (conversionUnderWay()) {
    case Conversion::Protecting:
        return finishProtecting(afterEach);
    case Conversion::Unprotecting:
        // The logon's password passes every check of unprotect again, its 10-byte limit included.
        return unprotect(password, afterEach);
    case Conversion::ChangingKey: {
        BlockedFiles blocked(NotRekeyed);
        protection_.finishKeyChange(afterEach, blocked.collector());
        return {std::nullopt, blocked.files()};
    }
    case Conversion::None:
        break;
    }
    // When nothing is under way, the outcome has no refusal and no blocked files.
    return {};
}

QStringList withSettingsLine(QStringList lines, SettingsLine line, const QString& text)
{
    while (lines.size() <= line)
        lines.append(QString());
    lines[line] = text;
    return lines;
}

} // namespace quillbox::store

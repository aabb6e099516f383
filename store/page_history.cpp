// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/page_history.h"

#include "store/data_file_names.h"
#include "store/file_descriptor.h"
#include "store/file_io.h"
#include "store/protection.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <tuple>

namespace quillbox::store {

namespace {

const QString Folder = QLatin1String(HistoryFolderName);

// The moment in a version's name: fixed width, so that names sort as the moments do.
const QString StampFormat = QStringLiteral("yyyyMMdd'T'HHmmss.zzz");

// A version as its name gives it: the moment, and the number after it that keeps names of one
// moment apart (0 for none).
struct NamedVersion
{
    VersionFile file;
    QString stamp;
    int repeat = 0;

    bool operator<(const NamedVersion& other) const
    {
        return std::tie(file.pageFile, stamp, repeat) < std::tie(other.file.pageFile, other.stamp, other.repeat);
    }
};

// The UTC moment of a name's stamp, read field by field: every save lists the page's versions
// twice, and QDateTime::fromString with a format is slow.
QDateTime momentOf(QStringView stamp)
{
    const auto field = [stamp](qsizetype at, qsizetype length) { return stamp.mid(at, length).toInt(); };
    const QDate date(field(0, 4), field(4, 2), field(6, 2));
    const QTime time(field(9, 2), field(11, 2), field(13, 2), field(16, 3));
    return date.isValid() && time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
}

// The versions in the folder, of one page or of every page when onlyPage is empty, in the order
// of their page and their names; other files there are left out.
std::vector<NamedVersion> namedVersions(const QString& onlyPage)
{
    static const QRegularExpression name(
        QStringLiteral("^(qbx[a-z]\\.dat)\\.(\\d{8}T\\d{6}\\.\\d{3})(?:-([1-9]\\d{0,8}))?$"));
    std::vector<NamedVersion> versions;
    for (const QString& entry : QDir(Folder).entryList(QDir::Files)) {
        const QRegularExpressionMatch match = name.match(entry);
        if (!match.hasMatch() || !isPageFile(match.captured(1)) ||
            (!onlyPage.isEmpty() && match.captured(1) != onlyPage))
            continue;
        const QDateTime keptAt = momentOf(match.capturedView(2));
        if (!keptAt.isValid())
            continue;
        versions.push_back({{Folder + QLatin1Char('/') + entry, match.captured(1), keptAt},
                            match.captured(2),
                            match.captured(3).toInt()});
    }
    std::sort(versions.begin(), versions.end());
    return versions;
}

std::vector<VersionFile> filesOf(const std::vector<NamedVersion>& versions)
{
    std::vector<VersionFile> files;
    files.reserve(versions.size());
    for (const NamedVersion& version : versions)
        files.push_back(version.file);
    return files;
}

// The name of the page's next version: the present moment, or the newest version's moment when
// the clock stands at or before it (set back, or two saves in one millisecond), with the next
// number after it.
QString nextVersionName(const QString& pageFile)
{
    const std::vector<NamedVersion> versions = namedVersions(pageFile);
    QString stamp = QDateTime::currentDateTimeUtc().toString(StampFormat);
    int repeat = 0;
    if (!versions.empty() && versions.back().stamp >= stamp) {
        stamp = versions.back().stamp;
        repeat = versions.back().repeat + 1;
    }
    QString name = pageFile + QLatin1Char('.') + stamp;
    if (repeat > 0)
        name += QLatin1Char('-') + QString::number(repeat);
    return name;
}

[[noreturn]] void failFolder(const char* what, int error)
{
    throw FileError(std::string(what) + ' ' + HistoryFolderName + ": " + std::system_category().message(error));
}

// Made readable by its owner only, as the versions hold the pages' secrets. In a directory that
// other users may write to, a folder of that name that is someone else's or a link is not used.
void makeFolder()
{
    refuseForeignEntry(Folder, "Cannot use folder");
    if (::mkdir(QFile::encodeName(Folder).constData(), 0700) != 0 && errno != EEXIST)
        failFolder("Cannot create folder", errno);
}

// Syncs the folder, so that the new version's name is on the disk before the page file is
// replaced.
void syncFolder()
{
    const FileDescriptor folder(::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        failFolder("Cannot open folder", errno);
    // A file system that cannot sync says so with EINVAL; there is nothing more to wait for.
    if (::fsync(folder.get()) != 0 && errno != EINVAL)
        failFolder("Cannot write folder", errno);
}

} // namespace

bool isPageFile(const QString& name)
{
    return std::any_of(PageFileNames.begin(), PageFileNames.end(),
                       [&](const char* page) { return name == QLatin1String(page); });
}

std::vector<VersionFile> pageVersions(const QString& pageFile)
{
    return filesOf(namedVersions(pageFile));
}

std::vector<VersionFile> allPageVersions()
{
    return filesOf(namedVersions({}));
}

void keepCurrentVersion(const QString& pageFile)
{
    const std::string bytes = readWholeFile(pageFile, MaxProtectedFileBytes + 1);
    // Larger than any page file Quillbox writes or reads: such a file came from elsewhere, and is
    // not copied into the history whole or in part.
    if (bytes.size() > MaxProtectedFileBytes)
        throw FileError(pageFile.toStdString() + " is larger than the " + std::to_string(MaxProtectedFileBytes) +
                        " bytes of any page file, so no version of it is kept");
    makeFolder();
    writeWholeFile(Folder + QLatin1Char('/') + nextVersionName(pageFile), bytes);
    syncFolder();
}

void removeOldVersions(const QString& pageFile)
{
    const std::vector<NamedVersion> versions = namedVersions(pageFile);
    const std::size_t excess = versions.size() > KeptVersions ? versions.size() - KeptVersions : 0;
    for (std::size_t i = 0; i < excess; ++i)
        QFile::remove(versions[i].file.path);
}

} // namespace quillbox::store

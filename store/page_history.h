// SPDX-License-Identifier: GPL-3.0-or-later
// The earlier versions of the text pages: each time a save replaces a page file, the bytes the
// file held are kept in the history folder beside the data files, as they stood, in the file's own
// format (so a protected page's versions are protected with the same key and bound to the page
// file's name, and a version copied back over its page file opens as that page). Each page keeps
// its newest KeptVersions versions. Qt Core only, like the rest of the data directory.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <vector>

namespace quillbox::store {

// The history folder, created readable by its owner only.
inline constexpr char HistoryFolderName[] = "qbx-history";
inline constexpr std::size_t KeptVersions = 20;

// One kept version: its file, relative to the current directory, the page file it was, and when
// it was kept (UTC, to the millisecond).
struct VersionFile
{
    QString path;
    QString pageFile;
    QDateTime keptAt;
};

// Whether the name is one of the nine page files, the only files that keep a history.
bool isPageFile(const QString& name);

// The versions of a page file, oldest first; none while there is no history folder. A version
// file is named after its page file and the moment it was kept, "qbxa.dat.20261213T080729.123",
// with "-1", "-2"... after a moment that a version has already, so names never collide; the order
// is that of the names, and a new version always sorts last, however the clock moved.
std::vector<VersionFile> pageVersions(const QString& pageFile);
// The versions of every page, for the steps that convert every file of the directory.
std::vector<VersionFile> allPageVersions();

// Keeps what the page file holds now as its newest version: the folder is made when it is
// missing, and the version is written and synced, and its name made lasting, before this
// returns. Throws FileError, which names the version file or the folder and says why.
void keepCurrentVersion(const QString& pageFile);
// Removes the page's versions beyond the newest KeptVersions. One that cannot be removed stays
// until the next save tries again.
void removeOldVersions(const QString& pageFile);

} // namespace quillbox::store

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "store/data_file.h"

namespace quillbox::store {

// A data file that cannot be read or written; what() is the message for the user, in UTF-8, with
// the file name as the caller gave it.
class FileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Whether a file (or anything else) of that name exists, relative to the current directory.
bool fileExists(const QString& name);

// In a directory that other users may write to, refuses a name that is a symbolic link or belongs
// to another user: throws FileError "<message> <name>: <why>". A name that does not exist passes.
void refuseForeignEntry(const QString& name, const char* message);

// The first maxBytes bytes of a regular file (a symbolic link is followed), or all of it if it is
// shorter. Anything else, such as a directory, a FIFO or a device, is refused without being read,
// so that nothing waits for a writer or reads without end.
// Throws FileError "Cannot open file <name>" with the reason after a colon: the system's words
// ("Cannot open file qbxa.dat: No such file or directory") or that the file is no regular file.
// A permission the user lacks, and a directory of that name, leave the bare message.
std::string readPlainFile(const QString& name, std::size_t maxBytes);

// The first maxBytes bytes of a data file, as readPlainFile reads them. The default reads one
// byte more than a data file may hold, so that parseDataFile can refuse an over-long file
// without a huge file ever being held in memory. In a directory that other users may write to,
// a data file that is a symbolic link or belongs to another user is refused, so that nobody can
// point one of our names at a file of their choosing.
std::string readWholeFile(const QString& name, std::size_t maxBytes = MaxFileBytes + 1);

// Replaces the data file by these bytes atomically: the bytes go to a temporary file in the same
// directory, created readable by its owner only, which takes the file's place only once every
// byte is written and synced, so on any failure the old file stays whole. A file that already
// holds exactly these bytes is left untouched. A new file is readable and writable by its owner
// only; an existing file keeps its mode. An existing file without any write permission, one that
// is no regular file, and one that readWholeFile would refuse for its directory are refused and
// left alone.
// Throws FileError "Cannot create file <name>" when the file cannot be created or is refused, with
// the reason after a colon as readPlainFile gives it (a permission or a read-only file leaves the
// bare message), and "Cannot write file <name>: <the system's reason>" when writing, syncing or
// completing the file fails ("Cannot write file qbxa.dat: No space left on device").
// beforeReplacing runs only when the write replaces an existing file, once the new bytes are
// written and synced and just before they take the file's place, while the file still holds its
// old bytes; whatever it throws cancels the write and leaves the file as it was.
using BeforeReplacing = std::function<void()>;
void writeWholeFile(const QString& name, std::string_view bytes, const BeforeReplacing& beforeReplacing = {});

} // namespace quillbox::store

#pragma once

#include <QString>

#include <cstddef>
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

// The first maxBytes bytes of the file, or all of it if it is shorter. The default reads one
// byte more than a data file may hold, so that parseDataFile can refuse an over-long file
// without a huge file ever being held in memory.
// Throws FileError "Cannot open file <name>" when the file cannot be opened or read.
std::string readWholeFile(const QString& name, std::size_t maxBytes = MaxFileBytes + 1);

// Replaces the file by these bytes atomically: the bytes go to a temporary file in the same
// directory, which takes the file's place only once every byte is written, so on any failure
// the old file stays whole. A new file is readable and writable by its owner only; an existing
// file keeps its mode. An existing file without any write permission is refused and left alone.
// Throws FileError "Cannot create file <name>" when the file cannot be created or is read-only,
// and "Cannot write file <name>" when writing or completing the file fails.
void writeWholeFile(const QString& name, std::string_view bytes);

} // namespace quillbox::store

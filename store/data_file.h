// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/line_cipher.h"

namespace quillbox::store {

// Largest data file that can be read back; a larger page must not be written at all.
inline constexpr std::size_t MaxFileBytes = 32758;
// Longest line a data file carries; a longer line read from a file keeps only this many bytes.
inline constexpr std::size_t MaxLineBytes = 255;

// Thrown when a data file is larger than MaxFileBytes.
class TextTooLargeError : public std::runtime_error
{
public:
    TextTooLargeError();
};

// Lines of a data file's bytes: the text ends at the first zero byte; CR LF, a lone CR and a lone
// LF are each one break; a final break is not followed by an empty line, so an empty text has no
// lines; every line keeps at most MaxLineBytes bytes. Throws TextTooLargeError above MaxFileBytes.
std::vector<std::string> parseDataFile(std::string_view bytes);

// Bytes of a data file: every line followed by CR LF, the last one included.
std::string formatDataFile(const std::vector<std::string>& lines);

// The text, in UTF-8, of a deciphered line read from a data file. A line of valid UTF-8 is its
// own text. A line that reading cut to MaxLineBytes inside a character, and is valid UTF-8
// holding characters of several bytes before the cut, loses the piece of that character. Any
// other line was written in the single-byte code page Windows-1252: each byte becomes the
// character it stands for there (the five bytes that code page leaves unassigned become the
// control characters of the same number), so nothing of the line is lost.
std::string lineText(std::string_view line);

// The first reason why plain page lines cannot be saved so that they read back unchanged.
struct SaveCheck
{
    enum class Problem {
        None,
        LineTooLong,    // the line has more than MaxLineBytes bytes
        UnstorableByte, // a byte of the line enciphers to 0, 10 or 13, which reads back as an end of
                        // text or a line break
        FileTooLarge,   // the file would exceed MaxFileBytes and could not be read back
    };

    Problem problem = Problem::None;
    std::size_t line = 0;   // index of the offending line, for LineTooLong and UnstorableByte
    std::size_t offset = 0; // byte offset of the unstorable byte within that line

    bool ok() const { return problem == Problem::None; }
};

// Checks the lines in order and returns the first line problem; the file size comes last.
SaveCheck checkSave(const std::vector<std::string>& plainLines, const CipherTable& table = build::ShiftTable);

} // namespace quillbox::store

// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/data_file.h"

#include "text/utf8.h"

#include <algorithm>

namespace quillbox::store {

using text::isUtf8;
using text::utf8Prefix;

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

// Characters of the bytes 0x80 to 0x9F in Windows-1252; the rest of the code page is Latin-1.
constexpr char32_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Encodes one code point as UTF-8 in one to three bytes; the callers here pass only bytes and
// Windows1252High entries, all below 0x10000, so no four-byte form is needed.
void appendUtf8(std::string& text, char32_t c)
{
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string fromWindows1252(std::string_view line)
{
    std::string text;
    // Each input byte becomes at most three UTF-8 bytes, so one reservation covers the whole line.
    text.reserve(line.size() * 3);
    for (const char byte : line) {
        const auto b = static_cast<unsigned char>(byte);
        // Only 0x80 to 0x9F go through the table; any other byte is its own code point, e.g. 0xE9
        // becomes C3 A9 (0xC0 | 0xE9 >> 6, 0x80 | 0xE9 & 0x3F).
        appendUtf8(text, b >= 0x80 && b < 0xA0 ? Windows1252High[b - 0x80] : char32_t{b});
    }
    return text;
}

bool hasMultiByteCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool isUnstorable(unsigned char enciphered)
{
    return enciphered == 0 || enciphered == 10 || enciphered == 13;
}

} // namespace

TextTooLargeError::TextTooLargeError() : std::runtime_error("Text greater than 32K")
{
}

std::vector<std::string> parseDataFile(std::string_view bytes)
{
    if (bytes.size() > MaxFileBytes)
        throw TextTooLargeError();
    // With no zero byte, find gives npos and substr keeps everything.
    bytes = bytes.substr(0, bytes.find('\0'));

    std::vector<std::string> lines;
    std::size_t start = 0;
    // A break at the very end moves start to size(), which ends the loop without adding an empty
    // line.
    while (start < bytes.size()) {
        // Without a further break, find_first_of gives npos, clamped to the end of the text.
        const std::size_t breakAt = std::min(bytes.find_first_of("\r\n", start), bytes.size());
        // Bytes past MaxLineBytes are dropped, because start then jumps straight to the break.
        lines.emplace_back(bytes.substr(start, std::min(breakAt - start, MaxLineBytes)));
        start = breakAt;
        if (start < bytes.size()) {
            // "a\r\nb" gives "a","b", but "a\r\rb" gives "a","","b", since only CR followed by LF
            // counts as one break.
            const bool crlf = bytes[start] == CR && start + 1 < bytes.size() && bytes[start + 1] == LF;
            start += crlf ? 2 : 1;
        }
    }
    return lines;
}

std::string formatDataFile(const std::vector<std::string>& lines)
{
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const std::string& line : lines) {
        bytes += line;
        bytes += CR;
        bytes += LF;
    }
    return bytes;
}

std::string lineText(std::string_view line)
{
    if (isUtf8(line))
        return std::string(line);
    const std::string_view whole = utf8Prefix(line, line.size());
    // Only a line of exactly MaxLineBytes can have been cut by parseDataFile, so a shorter invalid
    // line always goes to Windows-1252.
    if (line.size() == MaxLineBytes && whole.size() < line.size() && isUtf8(whole) && hasMultiByteCharacter(whole))
        return std::string(whole);
    return fromWindows1252(line);
}

SaveCheck checkSave(const std::vector<std::string>& plainLines, const CipherTable& table)
{
    std::size_t fileSize = 0;
    for (std::size_t index = 0; index < plainLines.size(); ++index) {
        const std::string& line = plainLines[index];
        if (line.size() > MaxLineBytes)
            return {SaveCheck::Problem::LineTooLong, index, 0};
        for (std::size_t offset = 0; offset < line.size(); ++offset) {
            // The shift repeats with the table's length and restarts at each line's offset 0; the
            // cast wraps the sum modulo 256, so byte 246 plus a shift of 10 enciphers to 0.
            const int enciphered = static_cast<unsigned char>(line[offset]) + table[offset % table.size()];
            if (isUnstorable(static_cast<unsigned char>(enciphered)))
                return {SaveCheck::Problem::UnstorableByte, index, offset};
        }
        // Counts the same CR LF that formatDataFile appends.
        fileSize += line.size() + 2;
    }
    if (fileSize > MaxFileBytes)
        return {SaveCheck::Problem::FileTooLarge, 0, 0};
    return {};
}

} // namespace quillbox::store

#include "store/data_file.h"

#include <algorithm>

namespace quillbox::store {

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

bool isContinuationByte(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Bytes a character takes that starts with this byte; anything that cannot start a longer
// character counts as a character of its own.
std::size_t utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    return 1;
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
    bytes = bytes.substr(0, bytes.find('\0'));

    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t breakAt = std::min(bytes.find_first_of("\r\n", start), bytes.size());
        lines.emplace_back(bytes.substr(start, std::min(breakAt - start, MaxLineBytes)));
        start = breakAt;
        if (start < bytes.size()) {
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

std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes)
{
    const std::size_t end = std::min(text.size(), maxBytes);
    // A character has at most three continuation bytes, so only the last four bytes can belong
    // to a character that the cut left incomplete.
    std::size_t lead = end;
    std::size_t continuations = 0;
    while (lead > 0 && continuations < 3 && isContinuationByte(static_cast<unsigned char>(text[lead - 1]))) {
        --lead;
        ++continuations;
    }
    if (lead == 0)
        return text.substr(0, end);
    --lead;
    const std::size_t needed = utf8SequenceLength(static_cast<unsigned char>(text[lead]));
    return text.substr(0, needed > continuations + 1 ? lead : end);
}

SaveCheck checkSave(const std::vector<std::string>& plainLines, const CipherTable& table)
{
    std::size_t fileSize = 0;
    for (std::size_t index = 0; index < plainLines.size(); ++index) {
        const std::string& line = plainLines[index];
        if (line.size() > MaxLineBytes)
            return {SaveCheck::Problem::LineTooLong, index, 0};
        for (std::size_t offset = 0; offset < line.size(); ++offset) {
            const int enciphered = static_cast<unsigned char>(line[offset]) + table[offset % table.size()];
            if (isUnstorable(static_cast<unsigned char>(enciphered)))
                return {SaveCheck::Problem::UnstorableByte, index, offset};
        }
        fileSize += line.size() + 2;
    }
    if (fileSize > MaxFileBytes)
        return {SaveCheck::Problem::FileTooLarge, 0, 0};
    return {};
}

} // namespace quillbox::store

// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/utf8.h"

#include <algorithm>

namespace quillbox::text {

namespace {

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

} // namespace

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

bool isUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 ? utf8SequenceLength(lead) : 0;
        if (length == 0 || lead > 0xF4 || bytes.size() - i < length)
            return false;
        // The second byte has a narrower range after the leads that could otherwise start an
        // over-long form, a surrogate or a character above U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
        else if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace quillbox::text

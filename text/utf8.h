// SPDX-License-Identifier: GPL-3.0-or-later
// text/ — what the plain C++ cores need to know of UTF-8: where a character ends, and whether
// bytes are valid UTF-8. No Qt, so both the evaluator and the byte-level store use it.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillbox::text {

// Longest prefix of at most maxBytes bytes of UTF-8 text that does not end inside a character.
// A line read from a file may have been cut in the middle of a character, so a character that
// is incomplete at the end of the text is dropped too. Bytes that are not UTF-8 count as one
// character each.
std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes);

// Whether the bytes are valid UTF-8: no stray or missing continuation byte, no over-long form,
// no surrogate, nothing above U+10FFFF.
bool isUtf8(std::string_view bytes);

} // namespace quillbox::text

// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbox::text {
namespace {

// utf8Prefix keeps at most max bytes and drops a trailing partial character: "a" plus a 3-byte
// character at max 3 keeps three bytes, the last two an unfinished character, so only "a" remains;
// a 4-byte character at max 5 after "ab" is dropped whole.
TEST(Utf8, PrefixNeverSplitsACharacter)
{
    const std::string euro = "\xE2\x82\xAC";     // 3 bytes
    const std::string clef = "\xF0\x9D\x84\x9E"; // 4 bytes
    struct Case
    {
        std::string text;
        std::size_t max;
        std::string expected;
    } const cases[] = {
        {"abc", 5, "abc"},
        {"abcdef", 3, "abc"},
        {"a" + euro, 4, "a" + euro},
        {"a" + euro, 3, "a"},
        {"a" + euro, 2, "a"},
        {"a" + euro, 1, "a"},
        {euro + euro, 5, euro},
        {"ab" + clef, 5, "ab"},
        {"ab" + clef, 6, "ab" + clef},
        {"\xC3\xA9\xC3\xA9", 3, "\xC3\xA9"},
        {"", 4, ""},
        {"abc", 0, ""},
        // A text that already ends inside a character loses the piece.
        {"ab\xE2\x82", 255, "ab"},
        // Bytes that are not UTF-8 are characters of their own and are kept.
        {"\x80\x80\x80\x80\x80", 4, "\x80\x80\x80\x80"},
        {"a\xFF\xFE", 3, "a\xFF\xFE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8Prefix(c.text, c.max), c.expected) << c.text << " at most " << c.max;
}

// isUtf8 refuses over-long forms, surrogates, values above the highest character, lead bytes that
// can never start a character, and cut or misplaced continuation bytes; an empty text and control
// bytes are valid.
TEST(Utf8, IsRecognisedStrictly)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool valid;
    } const cases[] = {
        {"empty", "", true},
        {"ASCII and controls", "a\tb\x7F", true},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E", true},
        {"highest character", "\xF4\x8F\xBF\xBF", true},
        {"lone continuation", "a\x80", false},
        {"lead without continuation", "caf\xE9", false},
        {"lead before ASCII", "\xC3\x61", false},
        {"cut three-byte character", "\xE2\x82", false},
        {"over-long two bytes", "\xC0\xAF", false},
        {"over-long three bytes", "\xE0\x80\xAF", false},
        {"over-long four bytes", "\xF0\x80\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"byte F5", "\xF5\x80\x80\x80", false},
        {"byte FF", "\xFF", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isUtf8(c.bytes), c.valid) << c.name;
}

} // namespace
} // namespace quillbox::text

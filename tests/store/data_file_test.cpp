// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/data_file.h"

#include "data_file_fixture.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quillbox::store {
namespace {

using namespace std::string_literals;
using text::isUtf8;
using text::utf8Prefix;

using testing::Table;

// One parse case: a name shown on failure, the raw file bytes and the lines parseDataFile must
// return.
struct ParseCase
{
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

// A break is CR LF, a lone CR or a lone LF; LF then CR is two breaks, since only CR followed by LF
// pairs. A final break ends the last line without starting another, so "\r\n\r\nx\r\n\r\n" gives
// four lines, not five. A zero byte ends the text wherever it stands, and a longer line keeps its
// first 255 bytes.
TEST(DataFile, SplitsTextIntoLines)
{
    const std::string longLine(300, 'x');
    const ParseCase cases[] = {
        {"empty text", "", {}},
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"CR alone", "ab\rcd\r", {"ab", "cd"}},
        {"LF alone", "ab\ncd\n", {"ab", "cd"}},
        {"mixed breaks", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"empty lines", "\r\n\r\nx\r\n\r\n", {"", "", "x", ""}},
        {"no final break", "abc", {"abc"}},
        {"only a break", "\r\n", {""}},
        {"zero byte ends the text", "ab\0cd\r\nef"s, {"ab"}},
        {"zero byte first", "\0abc\r\n"s, {}},
        {"zero byte after a break", "ab\r\n\0cd"s, {"ab"}},
        {"byte 236 before a lone LF", "a\xEC\nb", {"a\xEC", "b"}},
        {"over-long line cut", longLine + "\r\nend\r\n", {std::string(255, 'x'), "end"}},
        {"line of exactly 255", std::string(255, 'y') + "\n", {std::string(255, 'y')}},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(parseDataFile(c.bytes), c.lines) << c.name;
}

TEST(DataFile, ReadsUpTo32758BytesAndRefusesOneMore)
{
    // 128 lines of 253 bytes and one of 116, each with its break: exactly 32758 bytes.
    std::vector<std::string> lines(128, std::string(253, 'q'));
    // Each 253-byte line takes 255 with its break, 32,640 for 128 lines; the last line adds 118,
    // reaching 32,758 exactly.
    lines.emplace_back(116, 'r');
    const std::string full = formatDataFile(lines);
    ASSERT_EQ(full.size(), MaxFileBytes);
    EXPECT_EQ(parseDataFile(full), lines);

    // A try block so the message can be checked; FAIL ends the test if nothing throws.
    try {
        parseDataFile(full + "s");
        FAIL() << "a file of 32759 bytes was accepted";
    } catch (const TextTooLargeError& error) {
        EXPECT_STREQ(error.what(), "Text greater than 32K");
    }
    // The size counts, not the text: zeros beyond the limit are refused as well.
    EXPECT_THROW(parseDataFile(std::string(MaxFileBytes + 1, '\0')), std::runtime_error);
}

// Every line gets CR LF, the last included, so no lines and one empty line give different files:
// "" against "\r\n".
TEST(DataFile, EndsEveryLineWithCrLf)
{
    EXPECT_EQ(formatDataFile({}), "");
    EXPECT_EQ(formatDataFile({""}), "\r\n");
    EXPECT_EQ(formatDataFile({"ab", "", "c"}), "ab\r\n\r\nc\r\n");
}

// 150 two-byte characters make 300 bytes; the parse keeps 255, that is 127 whole characters and
// one lead byte. The line goes through Table both ways, as a stored page does.
TEST(DataFile, LineCutWhenReadIsTrimmedToWholeCharacters)
{
    // A file written elsewhere with a line of 150 two-byte characters: reading keeps 255 bytes,
    // which ends in the first half of a character.
    std::vector<std::string> lines;
    for (int i = 0; i < 150; ++i)
        lines.emplace_back("\xC3\xA9");
    std::string line;
    for (const std::string& piece : lines)
        line += piece;
    std::vector<std::string> stored{line};
    encrypt(stored, Encipher, Table);
    std::vector<std::string> read = parseDataFile(formatDataFile(stored));
    encrypt(read, Decipher, Table);
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(read[0].size(), 255u);
    // utf8Prefix drops the lone lead byte, leaving 254 bytes, the first 127 characters.
    EXPECT_EQ(utf8Prefix(read[0], MaxLineBytes), line.substr(0, 254));
}

// A valid UTF-8 line stays as it is; otherwise every byte is read as Windows-1252, and bytes that
// code page leaves unassigned become the control character of the same number. One stray byte
// switches the whole line, so a valid pair beside it is converted too.
TEST(DataFile, LineTextReadsWhatIsNoUtf8AsWindows1252)
{
    // 10 + 2 + 241 + 2 = 255 bytes, cut at the limit inside a three-byte character; lineText drops
    // the two tail bytes and keeps 253.
    const std::string cutAfterAccents = std::string(10, 'a') + "\xC3\xA9" + std::string(241, 'b') + "\xE2\x82";
    // 254 + 1 = 255 bytes with no complete multi-byte character before the lead byte; the cases
    // expect this line read as single-byte.
    const std::string cutAfterAscii = std::string(254, 'a') + "\xC3";
    struct Case
    {
        const char* name;
        std::string line;
        std::string text;
    } const cases[] = {
        {"UTF-8 as it is", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"single-byte accent", "caf\xE9", "caf\xC3\xA9"},
        {"Latin-1 range", "\xA0\xC0\xFF", "\xC2\xA0\xC3\x80\xC3\xBF"},
        {"euro, quotes and dash", "\x80 \x93x\x94 \x97", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D \xE2\x80\x94"},
        {"unassigned bytes", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"one stray byte makes the whole line single-byte", "\xC3\xA9\xE9", "\xC3\x83\xC2\xA9\xC3\xA9"},
        {"UTF-8 cut when read", cutAfterAccents, cutAfterAccents.substr(0, 253)},
        {"ASCII ending in a lead byte is single-byte", cutAfterAscii, std::string(254, 'a') + "\xC3\x83"},
        {"short line ending in a lead byte", "\xC3\xA9\xC3", "\xC3\x83\xC2\xA9\xC3\x83"},
    };
    // Whatever the input, the result must be valid UTF-8.
    for (const Case& c : cases) {
        EXPECT_EQ(lineText(c.line), c.text) << c.name;
        EXPECT_TRUE(isUtf8(lineText(c.line))) << c.name;
    }
}

// checkSave reports the first problem, with its line and byte offset counted from 0. Whether a
// byte can be stored depends on its offset, as the two cases with byte 0x08 show, and a line
// problem wins even when the page is also too large.
TEST(DataFile, SaveCheckReportsTheFirstProblem)
{
    using P = SaveCheck::Problem;
    // These 128 lines take 32,640 bytes with their breaks; a last line of 116 bytes, 118 with its
    // break, reaches 32,758 exactly, and one of 117 passes it by one.
    const std::vector<std::string> fullPage(128, std::string(253, 'q'));
    struct Case
    {
        const char* name;
        std::vector<std::string> lines;
        P problem;
        std::size_t line;
        std::size_t offset;
    } const cases[] = {
        {"nothing to save", {}, P::None, 0, 0},
        {"ordinary text", {"Bank", "", "\tZ\xC3\xBCrich \xF4\x8F\xBF\xBF"}, P::None, 0, 0},
        {"line of 255 bytes", {std::string(255, 'a')}, P::None, 0, 0},
        {"line of 256 bytes", {"ok", std::string(256, 'a')}, P::LineTooLong, 1, 0},
        {"8 + 5 = CR", {"ab", "\x08"}, P::UnstorableByte, 1, 0},
        {"5 + 5 = LF", {"\x05"}, P::UnstorableByte, 0, 0},
        {"251 + 5 = 0", {"\xFB"}, P::UnstorableByte, 0, 0},
        {"11 + 2 = CR at the second position", {"a\x0B"}, P::UnstorableByte, 0, 1},
        {"10 + 3 = CR at the tenth position", {"aaaaaaaaa\x0A"}, P::UnstorableByte, 0, 9},
        {"8 + 8 is harmless at the third position", {"aa\x08"}, P::None, 0, 0},
        {"the first problem wins", {"x\x0B", std::string(300, 'a')}, P::UnstorableByte, 0, 1},
        {"page of 32758 bytes",
         [&] {
             auto l = fullPage;
             l.emplace_back(116, 'r');
             return l;
         }(),
         P::None, 0, 0},
        {"page of 32759 bytes",
         [&] {
             auto l = fullPage;
             l.emplace_back(117, 'r');
             return l;
         }(),
         P::FileTooLarge, 0, 0},
        {"a line problem before the size",
         [&] {
             // The 256-byte line sits at index 128, the 129th line, and is reported although the
             // page is too large as well.
             auto l = fullPage;
             l.emplace_back(256, 'r');
             return l;
         }(),
         P::LineTooLong, 128, 0},
    };
    for (const Case& c : cases) {
        // The table is passed explicitly, so the expected offsets do not depend on the build's
        // table.
        const SaveCheck check = checkSave(c.lines, Table);
        EXPECT_EQ(check.problem, c.problem) << c.name;
        EXPECT_EQ(check.ok(), c.problem == P::None) << c.name;
        // Line and offset are compared only for problems tied to a line; for None and FileTooLarge
        // they are not checked.
        if (c.problem == P::LineTooLong || c.problem == P::UnstorableByte) {
            EXPECT_EQ(check.line, c.line) << c.name;
            EXPECT_EQ(check.offset, c.offset) << c.name;
        }
    }
}

} // namespace
} // namespace quillbox::store

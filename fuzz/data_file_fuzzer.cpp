// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes as a data file, read, deciphered and turned into text as a page,
// the tab names and the settings are, and what the save check accepts written and read back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "store/data_file.h"
#include "store/line_cipher.h"
#include "text/utf8.h"

using namespace quillbox::store;
using quillbox::text::isUtf8;
using quillbox::text::utf8Prefix;

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// Lines that the save check accepts come back exactly, through the file format and the cipher.
void CheckRoundTrip(const std::vector<std::string>& plain)
{
    if (!checkSave(plain).ok())
        return;
    std::vector<std::string> stored = plain;
    encrypt(stored, Encipher);
    const std::string bytes = formatDataFile(stored);
    if (bytes.size() > MaxFileBytes)
        Fail("an accepted page is larger than a data file may be");
    std::vector<std::string> read = parseDataFile(bytes);
    encrypt(read, Decipher);
    if (read != plain)
        Fail("an accepted page does not read back as itself");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> lines;
    try {
        lines = parseDataFile(bytes);
    } catch (const TextTooLargeError&) {
        if (size <= MaxFileBytes)
            Fail("a file within the limit is refused");
        return 0;
    }
    if (size > MaxFileBytes)
        Fail("a file above the limit is read");
    for (const std::string& line : lines) {
        if (line.size() > MaxLineBytes || line.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos)
            Fail("a line is too long or holds a break or a zero byte");
    }

    encrypt(lines, Decipher);
    std::vector<std::string> texts;
    for (const std::string& line : lines) {
        std::string text = lineText(line);
        if (!isUtf8(text))
            Fail("the text of a line is no UTF-8");
        if (isUtf8(line) && text != line)
            Fail("a line of UTF-8 is not its own text");
        if (text.size() < line.size() && line.size() != MaxLineBytes)
            Fail("a line that was not cut loses bytes");
        // The settings take the first bytes of a line, never half a character.
        const std::string_view password = utf8Prefix(text, 10);
        if (password.size() > 10 || !isUtf8(password) || text.compare(0, password.size(), password) != 0)
            Fail("a cut line is not a whole-character prefix");
        texts.push_back(std::move(text));
    }

    CheckRoundTrip(lines);
    CheckRoundTrip(texts);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/line_cipher.h"

#include <gtest/gtest.h>

#include "data_file_fixture.h"

#include <string>
#include <vector>

namespace quillbox::store {
namespace {

using testing::Table;

TEST(LineCipher, EnciphersKnownPageToExactBytes)
{
    std::vector<std::string> lines{"Bank 12-345", "",
                                   "Z\xC3\xBCrich \xE2\x82\xAC"
                                   "5",
                                   "\t", "Bank 12-345"};
    encrypt(lines, Encipher, Table);
    const std::vector<std::string> expected{
        "\x47\x63\x76\x6E\x2B\x38\x38\x37\x3C\x37\x3A", "", "\x5F\xC5\xC4\x75\x74\x6A\x6E\x2A\xEB\x85\xB1\x37", "\x0E",
        "\x47\x63\x76\x6E\x2B\x38\x38\x37\x3C\x37\x3A", // every line starts again at the first shift
    };
    EXPECT_EQ(lines, expected);
}

TEST(LineCipher, ShiftsEveryPositionOfAFullLineByItsTableEntry)
{
    // A line of 255 bytes runs the table index through 25 full cycles of ten and then five more
    // entries, so every entry is checked at many positions.
    std::vector<std::string> lines{std::string(255, 'A')};
    encrypt(lines, Encipher, Table);
    ASSERT_EQ(lines[0].size(), 255u);
    for (std::size_t k = 0; k < 255; ++k)
        ASSERT_EQ(lines[0][k], 'A' + Table[k % 10]) << "position " << k;
    EXPECT_EQ(lines[0][254], 'A' + 11); // the last byte of a full line takes the fifth shift
}

TEST(LineCipher, WrapsModulo256BothWays)
{
    // The two-argument constructor keeps the embedded zero byte; a plain literal would end the
    // string before it.
    std::vector<std::string> lines{"\xFF\xFF", std::string("\x01\x00", 2)};
    encrypt(lines, Encipher, Table);
    EXPECT_EQ(lines, (std::vector<std::string>{"\x04\x01", std::string("\x06\x02", 2)}));

    // Deciphering small bytes must wrap below zero back to the top of the byte range.
    std::vector<std::string> low{std::string("\x01\x00", 2)};
    encrypt(low, Decipher, Table);
    EXPECT_EQ(low, std::vector<std::string>{"\xFC\xFE"});
}

TEST(LineCipher, AnyDirectionButOneDeciphers)
{
    const std::vector<std::string> plain{"", "x", std::string(23, '\x7F'), "\xF4\x8F\xBF\xBF", ""};
    // These values stand for every direction other than Encipher: each one must undo the
    // enciphering.
    for (const int direction : {0, 2, 255, -1}) {
        std::vector<std::string> lines = plain;
        encrypt(lines, Encipher, Table);
        encrypt(lines, Encipher, Table);
        // This confirms the two passes changed the lines, so the round trip below is not passing
        // because nothing was done.
        EXPECT_NE(lines, plain);
        encrypt(lines, direction, Table);
        encrypt(lines, direction, Table);
        EXPECT_EQ(lines, plain) << "direction " << direction;
    }
    // An empty list of lines is accepted and stays empty.
    std::vector<std::string> none;
    encrypt(none, Encipher, Table);
    EXPECT_TRUE(none.empty());
}

} // namespace
} // namespace quillbox::store

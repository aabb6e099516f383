// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/line_cipher.h"

#include <cstddef>

namespace quillbox::store {

void encryptLine(std::string& line, int direction, const CipherTable& table)
{
    const int sign = direction == Encipher ? 1 : -1;
    std::size_t position = 0;
    for (char& c : line) {
        const int shifted = static_cast<unsigned char>(c) + sign * table[position];
        // Conversion to an unsigned type is defined as modulo 256, which is exactly the wrap the
        // file format relies on, for negative differences as well.
        c = static_cast<char>(static_cast<unsigned char>(shifted));
        position = position + 1 == table.size() ? 0 : position + 1;
    }
}

void encrypt(std::vector<std::string>& lines, int direction, const CipherTable& table)
{
    for (std::string& line : lines)
        encryptLine(line, direction, table);
}

} // namespace quillbox::store

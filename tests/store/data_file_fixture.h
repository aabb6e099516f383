// SPDX-License-Identifier: GPL-3.0-or-later
// Data files as the tests of the store, the window and the benchmarks build them.
#pragma once

#include "store/data_file.h"
#include "store/line_cipher.h"

#include <string>
#include <vector>

namespace quillbox::store::testing {

// The table of the shipped build, spelt out so that the bytes tests expect stay fixed whatever the
// cache says.
inline constexpr CipherTable Table{5, 2, 8, 3, 11, 7, 6, 10, 9, 3};

// The bytes of a data file holding these plain lines, enciphered with the build's table.
inline std::string dataFileBytes(std::vector<std::string> lines)
{
    encrypt(lines, Encipher);
    return formatDataFile(lines);
}

} // namespace quillbox::store::testing

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>
#include <vector>

#include "build_settings.h"

namespace quillbox::store {

// The ten shifts of the line cipher; every build that shares data files uses the same ten.
using CipherTable = std::array<short, 10>;

// Values of the direction flag. Only Encipher is special: every other value deciphers, so a
// caller that passes anything but 1 always gets readable text back.
inline constexpr int Encipher = 1;
inline constexpr int Decipher = 0;

// Shifts every byte of one line by the table entry of its position, which starts again at 0 on
// every line and runs through the ten entries in a cycle; sums wrap modulo 256.
void encryptLine(std::string& line, int direction, const CipherTable& table = build::ShiftTable);

// The same for every line of a list, in place. The number of lines and their lengths never change.
void encrypt(std::vector<std::string>& lines, int direction, const CipherTable& table = build::ShiftTable);

} // namespace quillbox::store

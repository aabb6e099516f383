// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstddef>

namespace ui {

// The framework's text-to-integer conversion: leading blanks, an optional "+" or "-", then
// decimal digits to the end of the text, or "$" and hexadecimal digits. Anything else, or a
// value beyond a 32-bit integer, fails with "'<text>' is not a valid integer value".
int StrToInt(const QString& text);

// The longest start of a text that takes at most maxBytes bytes of UTF-8; the cut never splits a
// character.
QString cutToBytes(const QString& text, std::size_t maxBytes);

} // namespace ui

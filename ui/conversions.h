#pragma once

#include <QString>

namespace ui {

// The framework's text-to-integer conversion: leading blanks, an optional "+" or "-", then
// decimal digits to the end of the text, or "$" and hexadecimal digits. Anything else, or a
// value beyond a 32-bit integer, fails with "'<text>' is not a valid integer value".
int StrToInt(const QString& text);

} // namespace ui

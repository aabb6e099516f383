// SPDX-License-Identifier: GPL-3.0-or-later
// The calculator page's conversions between text and CalcValue, kept apart from the window so
// that they are tested on their own.
#pragma once

#include <string>
#include <string_view>

#include "calc/evaluator.h"

namespace quillbox::calc {

// value in the general format with 7 significant digits: fixed notation for decimal exponents
// from -3 to 7 (0.d1d2... form), scientific ("1.5E-10") otherwise; 0 is "0".
std::string FormatResult(CalcValue value, char decimalSeparator);

// The number written in text (blanks around it, optional sign, digits with an optional
// decimalSeparator, optional exponent), computed in the extended format. Throws CalcError
// "'<text>' is not a valid floating point value" for any other text and for values beyond the
// extended range; values too small for that range read as 0.
long double TextToExtended(std::string_view text, char decimalSeparator);

// The square-root key: the number in text (cut to 255 bytes) rounded to a CalcValue, then its
// square root. Throws CalcError for a text that is not a number, OverflowMessage for a number
// of magnitude 2^127 or more once rounded, and InvalidOperationMessage for a negative number.
CalcValue SquareRootOfText(std::string_view text, char decimalSeparator);

} // namespace quillbox::calc

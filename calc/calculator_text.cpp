// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/calculator_text.h"

#include "text/utf8.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace quillbox::calc {

using text::utf8Prefix;

// The magnitude is written in scientific form to 18 significant digits, cut to seven with rounding
// on the eighth, stripped of trailing zeros, then laid out by the exponent e of the 0.d1d2...
// form. For 1234.5 the digits are "123450000000000000" and exponent is 3, so e is 4; shown becomes
// "1234500", then "12345", and the fixed branch writes "1234", the separator and "5".
std::string FormatResult(CalcValue value, char decimalSeparator)
{
    if (value.IsZero()) {
        return "0";
    }
    // The value's decimal expansion to 18 significant digits: "d.ddddddddddddddddde+XX".
    char expansion[48];
    const double magnitude = std::fabs(value.ToDouble());
    const auto written =
        std::to_chars(expansion, expansion + sizeof expansion, magnitude, std::chars_format::scientific, 17);
    std::string digits(1, expansion[0]);
    digits.append(expansion + 2, 17);
    int exponent = 0;
    const char* exponentText = expansion + 20; // past "d." + 17 digits + "e"
    // std::from_chars does not accept a leading '+', so it is stepped over; a '-' is read as part
    // of the number.
    if (*exponentText == '+') {
        ++exponentText;
    }
    std::from_chars(exponentText, written.ptr, exponent);
    // E of the 0.d1d2... form.
    int e = exponent + 1;

    // Seven significant digits, half-way cases away from zero; a carry out of the first digit
    // leaves the digit 1 one decade up.
    std::string shown = digits.substr(0, 7);
    // Only the eighth digit decides the rounding. For 99999995 the seven digits are all 9, every
    // one turns to 0, i falls below 0, and shown becomes "1" with e raised from 8 to 9.
    if (digits[7] >= '5') {
        int i = 6;
        while (i >= 0 && shown[static_cast<std::size_t>(i)] == '9') {
            shown[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            shown = "1";
            ++e;
        } else {
            ++shown[static_cast<std::size_t>(i)];
        }
    }
    // At least one digit is always kept, so shown is never empty when indexed below.
    while (shown.size() > 1 && shown.back() == '0') {
        shown.pop_back();
    }

    std::string text;
    if (value.ToDouble() < 0) {
        text.push_back('-');
    }
    const auto count = static_cast<int>(shown.size());
    if (e >= -3 && e <= 7) {
        if (e >= 1) {
            // Digits before the separator; past the end of shown they are padded with zeros. For
            // 1.5e6, shown is "15" and e is 7, giving "1500000" with no separator.
            for (int i = 0; i < e; ++i) {
                text.push_back(i < count ? shown[static_cast<std::size_t>(i)] : '0');
            }
            if (count > e) {
                text.push_back(decimalSeparator);
                text.append(shown, static_cast<std::size_t>(e));
            }
        } else {
            // For e of 0 down to -3, -e zeros follow "0.". For 0.00125, e is -2, giving "0.00125".
            text.push_back('0');
            text.push_back(decimalSeparator);
            text.append(static_cast<std::size_t>(-e), '0');
            text.append(shown);
        }
    } else {
        // Outside the fixed range the exponent printed is e - 1. For 1.5e-10, e is -9, giving
        // "1.5E-10".
        text.push_back(shown[0]);
        if (count > 1) {
            text.push_back(decimalSeparator);
            text.append(shown, 1);
        }
        text.push_back('E');
        text.append(std::to_string(e - 1));
    }
    return text;
}

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Advances i past the digits starting there and returns them; the run is empty when text[i] is no
// digit.
std::string_view DigitRun(std::string_view text, std::size_t& i)
{
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
    }
    return text.substr(start, i - start);
}

} // namespace

// The text is checked by hand against the number syntax first, and only then handed to
// std::from_chars in a rebuilt form.
long double TextToExtended(std::string_view text, char decimalSeparator)
{
    const auto refused = [&] { return CalcError("'" + std::string(text) + "' is not a valid floating point value"); };

    std::size_t i = 0;
    // Only spaces count as blanks here, before and after the number.
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::string_view whole = DigitRun(text, i);
    bool separator = false;
    std::string_view fraction;
    if (i < text.size() && text[i] == decimalSeparator) {
        separator = true;
        ++i;
        fraction = DigitRun(text, i);
    }
    if (whole.empty() && !separator) {
        throw refused();
    }
    bool exponentNegative = false;
    std::string_view exponent;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        exponent = DigitRun(text, i);
        if (exponent.empty()) {
            throw refused();
        }
    }
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    // Any character left after the number and its trailing blanks refuses the whole text.
    if (i != text.size()) {
        throw refused();
    }

    // Rewritten with "." so that the conversion does not depend on the process's locale.
    std::string plain(whole.empty() ? "0" : whole);
    if (!fraction.empty()) {
        plain.append(1, '.').append(fraction);
    }
    if (!exponent.empty()) {
        plain.append(exponentNegative ? "e-" : "e").append(exponent);
    }
    long double magnitude = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), magnitude);
    // For "5e5000", whole is "5", so decade is 1, and the shift of 5000 makes it 5001, which is
    // refused. For "0.0001e-5000", the first nonzero fraction digit gives decade -3, then -5003,
    // which reads as 0.
    if (error == std::errc::result_out_of_range) {
        // Beyond the extended range: too large is an error, too small reads as 0. The decade of
        // the first significant digit tells which, since the range spans thousands of decades.
        long long decade = 0;
        if (const auto first = whole.find_first_not_of('0'); first != std::string_view::npos) {
            decade = static_cast<long long>(whole.size() - first);
        } else {
            decade = -static_cast<long long>(fraction.find_first_not_of('0'));
        }
        long long shift = 0;
        for (const char c : exponent) {
            // The cap keeps the running shift from overflowing long long, while still lying far
            // beyond the extended range.
            shift = std::min(shift * 10 + (c - '0'), 1'000'000'000LL);
        }
        decade += exponentNegative ? -shift : shift;
        if (decade > 0) {
            throw refused();
        }
        magnitude = 0;
    } else if (error != std::errc() || end != plain.data() + plain.size()) {
        throw refused();
    }
    return negative ? -magnitude : magnitude;
}

CalcValue SquareRootOfText(std::string_view text, char decimalSeparator)
{
    // The text is cut to MaxTextLength bytes without splitting a character. FromExtended rounds
    // the number and throws OverflowMessage when it is too large.
    const CalcValue number = CalcValue::FromExtended(TextToExtended(utf8Prefix(text, MaxTextLength), decimalSeparator));
    if (number < CalcValue()) {
        throw CalcError(InvalidOperationMessage);
    }
    return CalcValue::FromExtended(std::sqrt(number.ToExtended()));
}

} // namespace quillbox::calc

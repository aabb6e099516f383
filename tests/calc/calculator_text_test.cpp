// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/calculator_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace quillbox::calc;

namespace {

// Value rounds an extended value into CalcValue's own format, so each row expects the held value
// and not the literal.
CalcValue Value(long double x)
{
    return CalcValue::FromExtended(x);
}

// The error position is dropped, so a row can use 2/3 or pi exactly as an evaluation produces
// them.
CalcValue Evaluated(std::string_view text)
{
    CalcValue value;
    std::uint8_t errorPos = 0;
    EvaluateExpression(text, value, errorPos);
    return value;
}

TEST(FormatResult, SevenSignificantDigitsFixedOrScientific)
{
    const struct
    {
        // The rows show the rule: seven significant digits, written plainly while the decimal
        // exponent is between -4 and 6 and as E notation otherwise. So 0.00012345678 (exponent -4)
        // gives 0.0001234568, while 0.00001 gives 1E-5.
        CalcValue value;
        const char* shown;
    } rows[] = {
        {Value(0), "0"},
        {Value(14), "14"},
        {Evaluated("2/3"), "0.6666667"},
        {Value(0.125L), "0.125"},
        {Value(-2.5L), "-2.5"},
        {Value(1234567), "1234567"},
        {Value(12345678), "1.234568E7"},
        {Value(1e7L), "1E7"},
        {Value(100), "100"},
        {Value(0.0001L), "0.0001"},
        {Value(0.00001L), "1E-5"},
        {Value(0.00012345678L), "0.0001234568"},
        {Value(1.5e-10L), "1.5E-10"},
        {Value(8e36L), "8E36"},
        {Value(-8e-36L), "-8E-36"},
        {Value(9999999.5L), "1E7"}, // rounding up raises the exponent
        {Value(9999999.4L), "9999999"},
        {Value(1234567.5L), "1234568"}, // half-way goes away from zero
        {Value(-1234567.5L), "-1234568"},
        {Value(0.000999L), "0.000999"},
        {Evaluated("pi"), "3.141593"},
        {Evaluated("1.234568E7"), "1.234568E7"}, // a shown result evaluates back to itself
        {Evaluated("1E-37"), "1E-37"},
        {Value(CalcValue::SmallestMagnitude), "2.938736E-39"},
    };
    for (const auto& row : rows) {
        // On a mismatch the held value is printed as a double, which shows which row it was.
        EXPECT_EQ(FormatResult(row.value, '.'), row.shown) << row.value.ToDouble();
    }
}

TEST(FormatResult, WritesTheGivenDecimalSeparator)
{
    // The separator replaces '.' in both plain and E forms, and a whole number carries none.
    EXPECT_EQ(FormatResult(Value(0.5L), ','), "0,5");
    EXPECT_EQ(FormatResult(Value(-1.5e-10L), ','), "-1,5E-10");
    EXPECT_EQ(FormatResult(Value(1234567), ','), "1234567");
}

// Returns the CalcError message, or "no error" when SquareRootOfText returns normally. Any other
// exception leaves the test and fails it.
std::string ErrorOf(std::string_view text, char separator = '.')
{
    try {
        SquareRootOfText(text, separator);
    } catch (const CalcError& error) {
        return error.what();
    }
    return "no error";
}

TEST(SquareRootOfText, RootsOfNumbers)
{
    const struct
    {
        // Spaces around the number are allowed and a bare "." reads as 0. A root of a value too
        // small to hold, like 1e-50 or -1e-50, comes out as 0 without an error.
        std::string text;
        char separator;
        const char* shown;
    } rows[] = {
        {"16", '.', "4"},
        {"2", '.', "1.414214"},
        {" 2.25 ", '.', "1.5"},
        {"1E10", '.', "100000"},
        {".", '.', "0"},
        {"+.", '.', "0"},
        {"5.", '.', "2.236068"},
        {".25", '.', "0.5"},
        {"4e+2", '.', "20"},
        {"400e-2", '.', "2"},
        {"-0", '.', "0"},
        {"1e-50", '.', "0"},
        {"-1e-50", '.', "0"},
        {"1e-5000", '.', "0"},
        {"0,25", ',', "0,5"},
        {"+9", '.', "3"},
        {"   9   ", '.', "3"},
        {"1.7014118346035E38", '.', "1.304382E19"},
        // The whole text counts, however long: the exponent here lies beyond the 63rd byte.
        {"0." + std::string(70, '0') + "1E70", '.', "0.3162278"},
    };
    for (const auto& row : rows) {
        // The root is formatted with the same separator the text was read with, so a ',' row
        // round-trips.
        EXPECT_EQ(FormatResult(SquareRootOfText(row.text, row.separator), row.separator), row.shown) << row.text;
    }
    // Text is read at extended precision: "0.1" equals the 0.1L literal, so rounding to 40 bits
    // happens only later.
    EXPECT_EQ(TextToExtended("0.1", '.'), 0.1L);
}

TEST(SquareRootOfText, ReportsWhatItCannotTake)
{
    const struct
    {
        std::string text;
        char separator;
        // A text that cannot be read is quoted whole in the message. Overflow and a negative input
        // each get a message of their own. 1e5000 counts as unreadable, while 1E39 reads and then
        // overflows.
        std::string error;
    } rows[] = {
        {"2+2", '.', "'2+2' is not a valid floating point value"},
        {"", '.', "'' is not a valid floating point value"},
        {"E5", '.', "'E5' is not a valid floating point value"},
        {"+", '.', "'+' is not a valid floating point value"},
        {"1e", '.', "'1e' is not a valid floating point value"},
        {"1 e5", '.', "'1 e5' is not a valid floating point value"},
        {"\t4", '.', "'\t4' is not a valid floating point value"},
        {"0.5", ',', "'0.5' is not a valid floating point value"},
        {"1e5000", '.', "'1e5000' is not a valid floating point value"}, // beyond the extended range
        // Text after the 63rd byte is not ignored.
        {"4" + std::string(62, ' ') + "x", '.', "'4" + std::string(62, ' ') + "x' is not a valid floating point value"},
        {"1E39", '.', "Floating point overflow"},
        {"1.7014118346040E38", '.', "Floating point overflow"}, // rounds to 2^127
        {"-4", '.', "Invalid floating point operation"},
        {"-1E39", '.', "Floating point overflow"},
    };
    for (const auto& row : rows) {
        // Each row gives the separator that ErrorOf passes on.
        EXPECT_EQ(ErrorOf(row.text, row.separator), row.error) << row.text;
    }
}

} // namespace

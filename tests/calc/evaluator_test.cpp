// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <pthread.h>
#include <random>
#include <string>

#include "tests/calc/evaluator_invariants.h"

using namespace quillbox::calc;

namespace {

std::string Repeat(std::string_view piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text.append(piece);
    }
    return text;
}

// Matches how RecordError stores a message: the prefix has two spaces and a trailing period is
// added.
std::string Framed(std::string_view message)
{
    return "Error:  " + std::string(message) + ".";
}

CalcValue Round(long double x)
{
    return CalcValue::FromExtended(x);
}

// The value and position an evaluation hands back. The rest of its outcome stays in the shared
// Expr globals for the caller to read.
struct Outcome
{
    CalcValue value;
    std::uint8_t errorPos = 0;
};

Outcome Evaluate(std::string_view text)
{
    Outcome out;
    EvaluateExpression(text, out.value, out.errorPos);
    return out;
}

// One evaluation: the value (exact when tolerance is 0, else within that relative tolerance),
// the error position handed out, and the message recorded (empty: ExprFailed stays clear).
struct Case
{
    std::string text;
    double value;
    int errorPos;
    std::string message;
    double tolerance = 0;
};

// Lets gtest name a failing parameter by its text, not by a byte dump of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

void ExpectCase(const Case& c)
{
    const Outcome out = Evaluate(c.text);
    // A tolerance of 0 asks for the exact double.
    if (c.tolerance == 0) {
        EXPECT_EQ(out.value.ToDouble(), c.value);
    } else {
        // The tolerance is relative to the expected value, so an expected 0 still needs an exact
        // 0.
        EXPECT_NEAR(out.value.ToDouble(), c.value, std::fabs(c.value) * c.tolerance);
    }
    EXPECT_EQ(out.errorPos, c.errorPos);
    if (c.message.empty()) {
        // The stale message is printed to help explain an unexpected failure.
        EXPECT_FALSE(ExprFailed) << ExprMessage;
    } else {
        EXPECT_TRUE(ExprFailed);
        EXPECT_EQ(ExprMessage, Framed(c.message));
    }
    // Each case must also meet the invariants that the property test checks.
    EXPECT_EQ(quillbox::calc::checks::CheckEvaluation(out.value, out.errorPos), "");
}

// ---- CalcValue -------------------------------------------------------------------------------

TEST(CalcValue, RoundsToFortyBitsHalfAwayFromZero)
{
    const struct
    {
        // Near 1 the 40-bit step is 2^-39, so 1+2^-40 lies exactly half-way and rounds up. 2-2^-41
        // rounds up into the next power of two. 2^127-2^87 is the largest 40-bit value below
        // 2^127.
        long double in;
        double out;
    } rows[] = {
        {1.0L + 0x1p-40L, 1.0 + 0x1p-39},                      // half-way goes up
        {1.0L + 0x1p-40L - 0x1p-62L, 1.0},                     // just below half-way goes down
        {-(1.0L + 0x1p-40L), -(1.0 + 0x1p-39)},                // and away from zero when negative
        {2.0L - 0x1p-41L, 2.0},                                // carry out of the top bit
        {0x1p-128L, 0x1p-128},                                 // smallest magnitude kept
        {0x1p-128L - 0x1p-180L, 0.0},                          // below it: 0, though rounding would lift it
        {-0x1p-129L, 0.0},                                     // and 0 has no sign
        {0x1p127L - 0x1p87L, CalcValue::LargestMagnitude},     // largest magnitude
        {0.1L, 0.1000000000000227373675443232059478759765625}, // 0.1 to 40 bits
    };
    for (const auto& row : rows) {
        const CalcValue v = Round(row.in);
        EXPECT_EQ(v.ToDouble(), row.out) << static_cast<double>(row.in);
        // Zero never carries a sign bit, even when it comes from a negative input.
        EXPECT_FALSE(std::signbit(v.ToDouble()) && v.IsZero());
    }
}

// The rounding rule written out step by step, for comparison over many extended values.
long double RoundByTheRule(long double x)
{
    const long double magnitude = std::fabs(x);
    if (magnitude < 0x1p-128L) {
        return 0;
    }
    int exponent = 0;
    const long double scaled = std::ldexp(std::frexp(magnitude, &exponent), 40); // [2^39, 2^40)
    long double kept = std::floor(scaled);
    // When kept reaches 2^40, ldexp carries it into the next exponent, so no special case is
    // needed.
    if (scaled - kept >= 0.5L) {
        kept += 1;
    }
    return std::copysign(std::ldexp(kept, exponent - 40), x);
}

TEST(CalcValue, RoundingAgreesWithTheRuleAcrossTheRange)
{
    std::mt19937_64 random(7);
    // Exponents reach below the smallest magnitude and up to just under 2^127, so the flush to 0,
    // normal rounding and overflow are all drawn.
    std::uniform_int_distribution<int> exponent(-135, 126);
    for (int i = 0; i < 200000; ++i) {
        // Random 64-bit significands, and some that sit exactly half-way between two 40-bit values.
        std::uint64_t significand = random() | (std::uint64_t{1} << 63);
        if (i % 4 == 0) {
            // Of 64 significand bits, 40 are kept and 24 dropped. Clearing the low 24 bits and
            // setting bit 23 leaves exactly half a step, which is the tie case.
            significand = (significand & ~((std::uint64_t{1} << 24) - 1)) | (std::uint64_t{1} << 23);
        }
        long double x = std::ldexp(static_cast<long double>(significand), exponent(random) - 63);
        if (i % 2 == 1) {
            x = -x;
        }
        const long double expected = RoundByTheRule(x);
        // A value that rounds to 2^127 or above cannot be held, so Round must throw.
        if (std::fabs(expected) >= 0x1p127L) {
            EXPECT_THROW(Round(x), CalcError);
            continue;
        }
        // Compared in extended precision, so no double conversion hides a wrong low bit.
        ASSERT_EQ(Round(x).ToExtended(), expected) << static_cast<double>(x);
    }
}

TEST(CalcValue, RefusesWhatItCannotHold)
{
    EXPECT_THROW(
        try { Round(0x1p127L - 0x1p86L); } catch (const CalcError& e) {
            EXPECT_STREQ(e.what(), "Floating point overflow");
            // Rethrown so that EXPECT_THROW also checks the exception type.
            throw;
        },
        CalcError);
    EXPECT_THROW(
        try { Round(std::nanl("")); } catch (const CalcError& e) {
            EXPECT_STREQ(e.what(), "Invalid floating point operation");
            throw;
        },
        CalcError);
}

// ---- State, blanks and errors ----------------------------------------------------------------

TEST(EvaluatorState, SkipBlanksMovesOverSpacesOnly)
{
    const struct
    {
        // Only ' ' is skipped. A tab stops the scan, and an all-blank or empty text leaves ExprPos
        // at ExprLen + 1.
        std::string text;
        int after;
    } rows[] = {{"   7", 4}, {"   ", 4}, {"\t7", 1}, {"", 1}};
    for (const auto& row : rows) {
        // The scanner reads these globals, so they are set by hand before each call.
        ExprText = row.text;
        ExprLen = static_cast<std::int16_t>(row.text.size());
        ExprPos = 1;
        SkipBlanks();
        EXPECT_EQ(ExprPos, row.after) << '"' << row.text << '"';
    }
}

TEST(EvaluatorState, RecordErrorFramesReplacesAndCuts)
{
    RecordError("first");
    // A second record replaces the first rather than adding to it.
    RecordError("second");
    EXPECT_TRUE(ExprFailed);
    EXPECT_EQ(ExprMessage, "Error:  second.");

    RecordError(std::string(300, 'x'));
    // Messages are cut to 255 characters: 8 for the prefix and 247 for the text, and the cut drops
    // the closing period.
    EXPECT_EQ(ExprMessage, "Error:  " + std::string(247, 'x'));

    // A name long enough to push its message past 255 characters.
    Evaluate(std::string(240, 'q') + "(1)");
    EXPECT_EQ(ExprMessage.size(), 255u);
    EXPECT_EQ(ExprMessage.rfind("Error:  the function \"QQQ", 0), 0u);
}

TEST(EvaluatorState, MessageOutlivesTheEvaluationThatRecordedIt)
{
    Evaluate("5/0");
    const Outcome out = Evaluate("1+1");
    EXPECT_FALSE(ExprFailed);
    EXPECT_EQ(out.errorPos, 0);
    // A clean evaluation leaves the old message, so only ExprFailed and the error position tell
    // success apart.
    EXPECT_EQ(ExprMessage, Framed("division by zero attempted"));
}

// ---- Numbers ---------------------------------------------------------------------------------

class Numbers : public ::testing::TestWithParam<Case>
{
};

TEST_P(Numbers, ValuePositionMessage)
{
    ExpectCase(GetParam());
}

const std::string ConstantTooBig = "constant is too big";

INSTANTIATE_TEST_SUITE_P(
    Scanner, Numbers,
    ::testing::Values(
        Case{"12", 12, 0, ""}, Case{"12+3", 15, 0, ""}, Case{"007", 7, 0, ""},
        // The digit limit: a digit is refused once the run exceeds 10^36.
        Case{Repeat("9", 36), 1.0000000000012e36, 0, "", 1e-13},
        Case{Repeat("9", 37), 1.0000000000012e36, 37, ConstantTooBig, 1e-13},
        Case{Repeat("5", 37), 5.5555555555691e36, 0, "", 1e-13},
        Case{"1" + Repeat("0", 37), 1.0000000000012e36, 38, ConstantTooBig, 1e-13},
        Case{Repeat("0", 30) + Repeat("9", 36), 1.0000000000012e36, 0, "", 1e-13},
        // Fraction and its errors
        Case{"1.", 1, 3, "end of expression encountered where decimal part expected"},
        Case{"1.x", 1, 3, "decimal part of real number is missing"},
        Case{"1. 5", 1, 3, "decimal part of real number is missing"}, Case{"1.5.2", 1.5, 4, ""},
        // The scale is rounded at every digit: it reaches 0 at the 39th fraction digit.
        Case{"0." + Repeat("0", 37) + "1", 1e-38, 0, "", 1e-11}, Case{"0." + Repeat("0", 38) + "1", 0, 0, ""},
        // Exponents and their errors
        Case{"2e3", 2000, 0, ""}, Case{"2E3", 2000, 0, ""}, Case{"2E+3", 2000, 0, ""},
        Case{"2e", 2, 3, "end of expression encountered where exponent expected"},
        Case{"2e-", 2, 4, "end of expression encountered where exponent magnitude expected"},
        Case{"2ex", 2, 3, "nonnumeric exponent encountered"}, Case{"2e+x", 2, 4, "nonnumeric exponent encountered"},
        Case{"2EXP(1)", 2, 3, "nonnumeric exponent encountered"},
        Case{"1E38", 1, 5, "magnitude of exponent is too large"},
        Case{"1E-38", 1, 6, "magnitude of exponent is too large"},
        Case{"1E" + Repeat("9", 37), 1, 39, ConstantTooBig, 1e-13}, Case{"2 e3", 2, 3, ""},
        // The window on the rounded estimate: exactly 37 passes, one unit above does not.
        Case{"1E37", 1.0000000000017e37, 0, "", 1e-13}, Case{"1.00000000006E37", 1.0000000000616e37, 0, "", 1e-13},
        Case{"1.00000000007E37", 1.00000000007, 17, ConstantTooBig, 1e-12}, Case{"10E37", 10, 6, ConstantTooBig},
        Case{"9.99E37", 9.99, 8, ConstantTooBig, 1e-12}, Case{"1E-37", 9.99999999998e-38, 0, "", 1e-12},
        Case{"0.99999999999E-37", 0.99999999999e-37, 0, "", 1e-12}, Case{"0.9999999999E-37", 0, 0, ""},
        Case{"0.5E-37", 0, 0, ""}, Case{"0E37", 0, 0, ""}, Case{"0.000E-30", 0, 0, ""}));

TEST(Numbers, FractionAndExponentFollowTheirRoundingSteps)
{
    const long double s1 = Round(1.0L / 10).ToExtended();
    const long double s2 = Round(s1 / 10).ToExtended();
    EXPECT_EQ(Evaluate("0.1").value, Round(s1));
    EXPECT_EQ(Evaluate("0.25").value, Round(2 * s1 + 5 * s2));
    EXPECT_EQ(Evaluate("2e-3").value, Round(2 * Round(1.0L / 1000).ToExtended()));
    EXPECT_NEAR(Evaluate("2e-3").value.ToDouble(), 0.0019999999999989, 1e-16);
}

// ---- Built-in functions ----------------------------------------------------------------------

class Functions : public ::testing::TestWithParam<Case>
{
};

TEST_P(Functions, ValuePositionMessage)
{
    ExpectCase(GetParam());
}

// Pi as held in 40 bits, which all the pi cases expect.
const double Pi40 = 3.1415926535883;

INSTANTIATE_TEST_SUITE_P(
    Builtins, Functions,
    ::testing::Values(
        Case{"pi", Pi40, 0, "", 1e-13}, Case{"Pi", Pi40, 0, "", 1e-13}, Case{"PI", Pi40, 0, "", 1e-13},
        Case{"PI2", Pi40, 3, "", 1e-13}, Case{"PI()", 0, 4, "function, unsigned number, or \"(\" expected"},
        Case{"PI(1)", 0, 6, "extraneous argument supplied to function \"PI\""}, Case{"SQRT(4)", 2, 0, ""},
        Case{"SQRT (4)", 2, 0, ""}, Case{"SQRT(0)", 0, 0, ""}, Case{"SQRT 4", 0, 6, "argument to \"SQRT\" is missing"},
        Case{"SQRT(-4)", 0, 9, "argument to \"SQRT\" is negative"},
        Case{"LN(0)", 0, 6, "argument to \"LN\" is other than positive"},
        Case{"LN(-1)", 0, 7, "argument to \"LN\" is other than positive"}, Case{"LN(1)", 0, 0, ""},
        Case{"ABS(-3)", 3, 0, ""}, Case{"abs(-2.5)", 2.5, 0, ""},
        Case{"ABS( - 2 , )", 0, 12, "function, unsigned number, or \"(\" expected"},
        Case{"ABS(1,2)", 0, 9, "extraneous argument supplied to function \"ABS\""},
        Case{"ABS(1 2)", 0, 7, "comma missing from function arguments"},
        Case{"ABS(1;2)", 0, 6, "comma missing from function arguments"},
        Case{"ABS2", 0, 4, "argument to \"ABS\" is missing"},
        Case{"SIN(1", 0, 6, "\")\" to terminate function arguments is missing"},
        Case{"SIN(1,", 0, 7, "\")\" to terminate function arguments is missing"},
        Case{"SIN(", 0, 5, "\")\" to terminate function arguments is missing"},
        Case{"SIN()", 0, 5, "function, unsigned number, or \"(\" expected"},
        Case{"SIN(,1)", 0, 5, "function, unsigned number, or \"(\" expected"},
        Case{"foo(1)", 0, 7, "the function \"FOO\" is unrecognized"},
        Case{"Sine", 0, 5, "the function \"SINE\" is unrecognized"},
        Case{"FOO(1/0)", 0, 8, "division by zero attempted"},
        // EXP: window at x = 37 ln 10 (85.19564844...)
        Case{"EXP(85)", 8.2230127146e36, 0, "", 1e-10}, Case{"EXP(85.1956484)", 9.99999959e36, 0, "", 1e-8},
        Case{"EXP(85.1956485)", 0, 16, "overflow detected while calculating \"EXP\""},
        Case{"EXP(86)", 0, 8, "overflow detected while calculating \"EXP\""},
        Case{"EXP(-85.1956484)", 1.0000000409e-37, 0, "", 1e-8}, Case{"EXP(-85.1956485)", 0, 0, ""},
        Case{"EXP(-86)", 0, 0, ""},
        // SQR: window at |x| = 10^18.5 (3.16227766017e18)
        Case{"SQR(3E18)", 9e36, 0, "", 1e-11}, Case{"SQR(3.162277660E18)", 9.999999998914e36, 0, "", 1e-11},
        Case{"SQR(3.162277661E18)", 0, 20, "overflow detected during calculation of \"SQR\""},
        Case{"SQR(4E18)", 0, 10, "overflow detected during calculation of \"SQR\""},
        Case{"SQR(-3.162277661E-19)", 1.00000000052e-37, 0, "", 1e-11}, Case{"SQR(3.162277660E-19)", 0, 0, ""},
        Case{"SQR(1E-19)", 0, 0, ""}, Case{"SQR(0)", 0, 0, ""}, Case{"sqr(-3)", 9, 0, ""},
        Case{"ARCTAN(1)*4", Pi40, 0, "", 1e-12}, Case{"SIN(ARCTAN(1)*2)", 1, 0, "", 1e-12}, Case{"COS(0)", 1, 0, ""},
        Case{"cos(1)", 0.54030230586814, 0, "", 1e-12}, Case{"SIN(-2)", -0.90929742682568, 0, "", 1e-12},
        // Nesting through arguments
        Case{Repeat("ABS(", 50) + "-1" + Repeat(")", 50), 1, 0, ""}));

TEST(Functions, SineAndCosineFollowPiOverFourAsHeld)
{
    const long double piHeld = std::numbers::pi_v<long double>;
    // Near a zero the result follows pi as the extended format holds it.
    const long double pi40 = Round(piHeld).ToExtended();
    EXPECT_EQ(Evaluate("SIN(PI)").value, Round(std::sin(piHeld - pi40)));
    EXPECT_EQ(Evaluate("COS(PI/2)").value, Round(std::sin(piHeld / 2 - Round(pi40 / 2).ToExtended())));
    // A large argument is reduced exactly by that value, not by the true pi.
    const long double big = Round(9e18L).ToExtended();
    // Reduction uses 2 pi at extended precision on the 40-bit-rounded argument.
    const double expected = static_cast<double>(std::sin(std::fmod(big, 2 * piHeld)));
    EXPECT_NEAR(Evaluate("SIN(9E18)").value.ToDouble(), expected, 1e-12);
    EXPECT_NEAR(Evaluate("COS(9E18)").value.ToDouble(), static_cast<double>(std::cos(std::fmod(big, 2 * piHeld))),
                1e-12);
}

TEST(Functions, ArgumentsBeyondTwoToThe63AbandonTheEvaluation)
{
    // Arguments above 2^63 (about 9.22e18) throw CalcError and abandon the whole evaluation, even
    // when nested inside another call.
    for (const char* text : {"SIN(1E19)", "COS(-1E19)", "sin(9.3E18)", "ABS(1, SIN(1E19))", "SQRT(COS(2*5E18))"}) {
        try {
            Evaluate(text);
            ADD_FAILURE() << text << " did not throw";
        } catch (const CalcError& error) {
            EXPECT_STREQ(error.what(), "Invalid floating point operation") << text;
        }
    }
    // Just below the limit the reduction still works.
    const Outcome out = Evaluate("SIN(9.2E18)");
    EXPECT_FALSE(ExprFailed);
    // 9.2E18 is just below 2^63, so the reduction still succeeds.
    EXPECT_LE(std::fabs(out.value.ToDouble()), 1.0);
}

TEST(Functions, PopArgumentTakesTheLastWrittenFirst)
{
    ArgChain chain;
    // PushFront puts each value at the front, so the last one pushed is popped first.
    chain.PushFront(Round(1));
    chain.PushFront(Round(2));
    EXPECT_EQ(PopArgument(chain).ToDouble(), 2);
    EXPECT_FALSE(chain.Empty());
    EXPECT_EQ(PopArgument(chain).ToDouble(), 1);
    EXPECT_TRUE(chain.Empty());
}

// ---- Expressions -----------------------------------------------------------------------------

class Expressions : public ::testing::TestWithParam<Case>
{
};

TEST_P(Expressions, ValuePositionMessage)
{
    ExpectCase(GetParam());
}

const std::string FactorStart = "function, unsigned number, or \"(\" expected";

INSTANTIATE_TEST_SUITE_P(
    Grammar, Expressions,
    ::testing::Values(
        Case{"2+3*4", 14, 0, ""}, Case{"(2+3)*4", 20, 0, ""}, Case{"8/2/2", 2, 0, ""}, Case{"2-3-4", -5, 0, ""},
        Case{"-2*3", -6, 0, ""}, Case{"-2+3", 1, 0, ""}, Case{"- 2", -2, 0, ""}, Case{" 7 ", 7, 0, ""},
        Case{"+ ( 1 + 2 ) * 3", 9, 0, ""}, Case{"2*(-3)", -6, 0, ""}, Case{"2*-3", 2, 3, FactorStart},
        Case{"2--3", 2, 3, FactorStart}, Case{"--2", 0, 2, FactorStart}, Case{".5", 0, 1, FactorStart},
        Case{"\t2", 0, 1, FactorStart},
        Case{"", 0, 1, "end of expression encountered where simple expression expected"},
        Case{"   ", 0, 4, "end of expression encountered where simple expression expected"},
        Case{"(", 0, 2, "end of expression encountered where simple expression expected"},
        Case{"2+", 2, 3, "end of expression encountered where term was expected"},
        Case{"- ", 0, 3, "end of expression encountered where term was expected"},
        Case{"2*", 2, 3, "end of expression encountered where factor expected"},
        Case{"1+2*", 1, 5, "end of expression encountered where factor expected"},
        Case{"(2+3", 5, 5, "end of expression encountered where \")\" was expected"},
        Case{"-(3", 3, 4, "end of expression encountered where \")\" was expected"},
        Case{"2*(3", 2, 5, "end of expression encountered where \")\" was expected"},
        Case{"(2+3]", 5, 5, "expression not followed by \")\""},
        // Text after a complete expression: the position alone tells.
        Case{"2 3", 2, 3, ""}, Case{"2)", 2, 2, ""}, Case{"2\t3", 2, 2, ""}, Case{"2 ,", 2, 3, ""},
        // Division
        Case{"5/0", 0, 4, "division by zero attempted"}, Case{"0/0", 0, 4, "division by zero attempted"},
        Case{"0/5", 0, 0, ""}, Case{"1E30/1E-10", 0, 11, "overflow detected during division"},
        Case{"1E36/0.1", 1.0000000000007e37, 0, "", 1e-13},
        Case{"1E36/0.0999999999", 0, 18, "overflow detected during division"}, Case{"1E-30/1E10", 0, 0, ""},
        Case{"1E-36/10.0000000006", 9.9999999994e-38, 0, "", 1e-10}, Case{"1E-36/10.0000000007", 0, 0, ""},
        // Multiplication: the estimate is rounded before it is compared with 37.
        Case{"1E20*1E20", 0, 10, "overflow detected during multiplication"}, Case{"1E18*1E18", 1e36, 0, "", 1e-12},
        Case{"1E-20*1E-20", 0, 0, ""}, Case{"1E36*10.0000000006", 1.0000000000607e37, 0, "", 1e-12},
        Case{"1E36*10.0000000007", 0, 19, "overflow detected during multiplication"},
        Case{"2*1E20*1E20+5", 0, 12, "overflow detected during multiplication"},
        // Addition and subtraction: bounded by 10^37, opposite signs untested.
        Case{"4E36+4E36", 8e36, 0, "", 1e-11}, Case{"6E36+6E36", 0, 10, "overflow detected during addition"},
        Case{"-6E36+6E36", 0, 0, ""}, Case{"-6E36-6E36", 0, 11, "overflow detected during subtraction"},
        Case{"6E36-(-6E36)", 0, 13, "overflow detected during subtraction"},
        Case{"1E37+1 ", 0, 8, "overflow detected during addition"}, Case{"1E37-1", 1.0000000000017e37, 0, "", 1e-13},
        Case{"-1E37-1", 0, 8, "overflow detected during subtraction"},
        Case{"-1E37+(-1)", 0, 11, "overflow detected during addition"},
        Case{"5E36+4.9999999999E36", 9.9999999999e36, 0, "", 1e-11}));

TEST(Expressions, TextIsCutTo255BytesWithoutSplittingACharacter)
{
    // 299 bytes of "1+1+...": only the first 255 (128 ones) are read.
    Outcome out = Evaluate("1" + Repeat("+1", 149));
    EXPECT_EQ(out.value.ToDouble(), 128);
    EXPECT_EQ(out.errorPos, 0);
    EXPECT_EQ(ExprLen, 255);

    // A two-byte character across the limit goes whole.
    out = Evaluate(std::string(253, ' ') + "1\xC3\xA9");
    EXPECT_EQ(out.value.ToDouble(), 1);
    EXPECT_EQ(out.errorPos, 0);
    EXPECT_EQ(ExprLen, 254);
}

TEST(Expressions, ErrorAtTheEndOfA255ByteTextIsHandedOutAs255)
{
    // 255 bytes end in "2*", so the error falls at 256. errorPos is a uint8_t, so it is capped at
    // 255.
    const Outcome out = Evaluate(std::string(253, ' ') + "2*");
    EXPECT_EQ(out.value.ToDouble(), 2);
    EXPECT_EQ(ExprErrorPos, 256);
    EXPECT_EQ(out.errorPos, 255);
    EXPECT_EQ(ExprMessage, Framed("end of expression encountered where factor expected"));
}

// 254 nested levels, the most a 255-byte text can open, on a thread whose stack is far smaller
// than any the window runs on: the recursion's frames stay small.
TEST(Expressions, DeepestNestingEvaluatesOnASmallStack)
{
    // Filled inside the thread and read only after the join, so no synchronisation is needed.
    struct Result
    {
        std::optional<Outcome> outcome;
        std::string message;
        std::int16_t errorPos = 0;
    } result;
    auto run = [](void* arg) -> void* {
        auto* r = static_cast<Result*>(arg);
        // 254 '(' and "1" make exactly 255 bytes, so every parenthesis is left open and the error
        // falls one past the end.
        r->outcome = Evaluate(Repeat("(", 254) + "1");
        r->message = ExprMessage;
        r->errorPos = ExprErrorPos;
        return nullptr;
    };
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // A 1 MiB stack: the deepest nesting must fit in it.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1024 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &result), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);

    ASSERT_TRUE(result.outcome.has_value());
    EXPECT_EQ(result.outcome->value.ToDouble(), 1);
    EXPECT_EQ(result.outcome->errorPos, 255);
    EXPECT_EQ(result.errorPos, 256);
    EXPECT_EQ(result.message, Framed("end of expression encountered where \")\" was expected"));
}

TEST(Expressions, ReadOperatorsConsumeOnlyTheirOwnLevel)
{
    ExprText = " *+";
    ExprLen = 3;
    ExprPos = 1;
    // ReadAddingOperator skips the blank and returns the '*' it finds, but does not consume it,
    // because '*' is not of its level.
    EXPECT_EQ(ReadAddingOperator(), "*");
    EXPECT_EQ(ExprPos, 2);
    // ReadMultiplyingOperator consumes the '*' that the adding level left.
    EXPECT_EQ(ReadMultiplyingOperator(), "*");
    EXPECT_EQ(ExprPos, 3);
    EXPECT_EQ(ReadAddingOperator(), "+");
    EXPECT_EQ(ExprPos, 4);
    // At the end of the text the reader returns an empty string.
    EXPECT_EQ(ReadMultiplyingOperator(), "");
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The calculator's expression evaluator: a recursive-descent reader over one module-level state,
// with its own number type and arithmetic guarded against leaving the range of that type.
//
// Plain C++ with no window code, so it is tested, fuzzed and benchmarked on its own. The routines
// are not re-entrant: one evaluation runs at a time on the thread that owns the state.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillbox::calc {

// A failure of the floating-point platform rather than of the expression: an argument that SIN or
// COS cannot reduce, a number too large to hold, a text that is not a number. The window's
// dispatcher shows what() in its error box.
class CalcError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* InvalidOperationMessage = "Invalid floating point operation";
inline constexpr const char* OverflowMessage = "Floating point overflow";

// Every value of the evaluator. Held in a double whose significand always carries at most 40
// significant bits (rounded half away from zero); magnitudes below 2^-128 are held as 0 and zero
// has no sign. Arithmetic on values is done by the caller in long double (the 80-bit format on
// x86_64) and rounded once, through FromExtended, when the result is stored.
class CalcValue
{
public:
    static constexpr int SignificandBits = 40;
    static constexpr double SmallestMagnitude = 0x1p-128;
    static constexpr double LargestMagnitude = 0x1p127 - 0x1p87;

    constexpr CalcValue() noexcept = default;

    // Rounds to 40 significant bits, half away from zero. Throws CalcError (OverflowMessage) when
    // the rounded magnitude reaches 2^127, and (InvalidOperationMessage) for a NaN.
    static CalcValue FromExtended(long double x);

    constexpr double ToDouble() const noexcept { return value_; }
    constexpr long double ToExtended() const noexcept { return value_; }
    constexpr bool IsZero() const noexcept { return value_ == 0.0; }

    constexpr CalcValue operator-() const noexcept { return CalcValue(value_ == 0.0 ? 0.0 : -value_); }

    friend constexpr bool operator==(CalcValue a, CalcValue b) noexcept { return a.value_ == b.value_; }
    friend constexpr std::partial_ordering operator<=>(CalcValue a, CalcValue b) noexcept
    {
        return a.value_ <=> b.value_;
    }

private:
    explicit constexpr CalcValue(double value) noexcept : value_(value) {}

    double value_ = 0.0;
};

// ---- Evaluator state: one instance for the whole program -------------------------------------

inline constexpr std::size_t MaxTextLength = 255;

extern std::string ExprText;      // the expression, at most 255 bytes; characters numbered from 1
extern std::int16_t ExprPos;      // next character to examine, 1..ExprLen + 1
extern std::int16_t ExprLen;      // bytes in ExprText, 0..255
extern bool ExprFailed;           // set by RecordError; every reader stops once it is set
extern std::string ExprMessage;   // "Error:  <message>." of the last recorded error
extern std::int16_t ExprErrorPos; // 0 while no error; else where the evaluation stopped

// Sets ExprFailed and frames message into ExprMessage; ExprPos is left alone.
void RecordError(std::string_view message);
void SkipBlanks();

// ---- Scanner ---------------------------------------------------------------------------------

CalcValue ScanInteger();
CalcValue ScanNumber();

// ---- Built-in functions ----------------------------------------------------------------------

// The arguments of one call, last written first.
struct ArgNode
{
    CalcValue value;
    std::unique_ptr<ArgNode> next;
};

class ArgChain
{
public:
    ArgChain() = default;
    ArgChain(const ArgChain&) = delete;
    ArgChain& operator=(const ArgChain&) = delete;
    ~ArgChain();

    bool Empty() const noexcept { return head_ == nullptr; }
    void PushFront(CalcValue value);

private:
    friend CalcValue PopArgument(ArgChain& chain);
    std::unique_ptr<ArgNode> head_;
};

// Takes the first node off a chain that must not be empty and returns its value.
CalcValue PopArgument(ArgChain& chain);

CalcValue ParseFunctionCall();
CalcValue BuiltinAbs(std::string_view name, ArgChain& args);
CalcValue BuiltinArcTan(std::string_view name, ArgChain& args);
CalcValue BuiltinCos(std::string_view name, ArgChain& args);
CalcValue BuiltinExp(std::string_view name, ArgChain& args);
CalcValue BuiltinLn(std::string_view name, ArgChain& args);
CalcValue BuiltinPi(std::string_view name, ArgChain& args);
CalcValue BuiltinSin(std::string_view name, ArgChain& args);
CalcValue BuiltinSqr(std::string_view name, ArgChain& args);
CalcValue BuiltinSqrt(std::string_view name, ArgChain& args);

// ---- Expressions and guarded arithmetic ------------------------------------------------------

CalcValue ParseSimpleExpression();
CalcValue ParseTerm();
CalcValue ParseFactor();
// The operator read, or an empty view at the end of the text. Only an operator of the routine's
// own level is consumed; any other character is returned unread.
std::string_view ReadAddingOperator();
std::string_view ReadMultiplyingOperator();

CalcValue SafeAdd(CalcValue left, CalcValue right);
CalcValue SafeSubtract(CalcValue left, CalcValue right);
CalcValue SafeMultiply(CalcValue left, CalcValue right);
CalcValue SafeDivide(CalcValue left, CalcValue right);
void NoteErrorPosition();

// Evaluates text (cut to 255 bytes). value is what the evaluation accumulated, also after an
// error; errorPos is 0 when the whole text was evaluated, otherwise ExprErrorPos, which is 256
// for an error at the end of a 255-byte text and is then handed out as 255. Throws CalcError only
// for SIN or COS of an argument of magnitude 2^63 or more.
void EvaluateExpression(std::string_view text, CalcValue& value, std::uint8_t& errorPos);

} // namespace quillbox::calc

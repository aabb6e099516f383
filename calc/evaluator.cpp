// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/evaluator.h"

#include "text/utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>

namespace quillbox::calc {

using text::utf8Prefix;

// ---- Messages ----------------------------------------------------------------------------------
// Every message the evaluator records, in one place. RecordError frames each as
// "Error:  <message>." in ExprMessage.
namespace message {
// Numbers
constexpr std::string_view ConstantTooBig = "constant is too big";
constexpr std::string_view DecimalPartExpected = "end of expression encountered where decimal part expected";
constexpr std::string_view DecimalPartMissing = "decimal part of real number is missing";
constexpr std::string_view ExponentExpected = "end of expression encountered where exponent expected";
constexpr std::string_view ExponentMagnitudeExpected =
    "end of expression encountered where exponent magnitude expected";
constexpr std::string_view NonnumericExponent = "nonnumeric exponent encountered";
constexpr std::string_view ExponentTooLarge = "magnitude of exponent is too large";
// Function calls without a name in the message
constexpr std::string_view CommaMissing = "comma missing from function arguments";
constexpr std::string_view ArgumentsNotTerminated = "\")\" to terminate function arguments is missing";
// Grammar
constexpr std::string_view SimpleExpressionExpected = "end of expression encountered where simple expression expected";
constexpr std::string_view TermExpected = "end of expression encountered where term was expected";
constexpr std::string_view FactorExpected = "end of expression encountered where factor expected";
constexpr std::string_view CloseParenExpected = "end of expression encountered where \")\" was expected";
constexpr std::string_view CloseParenMissing = "expression not followed by \")\"";
constexpr std::string_view FactorStartExpected = "function, unsigned number, or \"(\" expected";
// Guarded arithmetic
constexpr std::string_view AdditionOverflow = "overflow detected during addition";
constexpr std::string_view SubtractionOverflow = "overflow detected during subtraction";
constexpr std::string_view MultiplicationOverflow = "overflow detected during multiplication";
constexpr std::string_view DivisionByZero = "division by zero attempted";
constexpr std::string_view DivisionOverflow = "overflow detected during division";

// Messages that carry a function name: head, the name in double quotes, tail.
struct Named
{
    std::string_view head;
    std::string_view tail;
};
constexpr Named MissingArgument{"argument to ", " is missing"};
constexpr Named ExtraneousArgument{"extraneous argument supplied to function ", ""};
constexpr Named ExpOverflow{"overflow detected while calculating ", ""};
constexpr Named SqrOverflow{"overflow detected during calculation of ", ""};
constexpr Named NotPositive{"argument to ", " is other than positive"};
constexpr Named NegativeArgument{"argument to ", " is negative"};
constexpr Named UnrecognizedFunction{"the function ", " is unrecognized"};
} // namespace message

// ---- Evaluator state -------------------------------------------------------------------------

std::string ExprText;
std::int16_t ExprPos = 0;
std::int16_t ExprLen = 0;
bool ExprFailed = false;
std::string ExprMessage;
std::int16_t ExprErrorPos = 0;

namespace {

// Bounds of the guarded steps, held in the extended format.
constexpr long double TenTo36 = 1e36L;
constexpr long double TenTo37 = 1e37L;
constexpr long double WindowLimit = 37.0L;
const long double Ln10 = std::log(10.0L);
// pi/4 as the extended format holds it; SIN and COS reduce their argument by this value.
constexpr long double PiOver4 = std::numbers::pi_v<long double> / 4;
constexpr long double SqrtHalf = 0.707106781186547524400844362104849039L;
constexpr long double ReductionLimit = 0x1p63L;

CalcValue Round(long double x)
{
    return CalcValue::FromExtended(x);
}

long double X(CalcValue v)
{
    return v.ToExtended();
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool AtEnd()
{
    return ExprPos > ExprLen;
}

// The character under ExprPos; only called while !AtEnd().
char Current()
{
    return ExprText[static_cast<std::size_t>(ExprPos - 1)];
}

void RecordNamed(const message::Named& what, std::string_view name)
{
    std::string text;
    text.reserve(what.head.size() + name.size() + what.tail.size() + 2);
    text.append(what.head).append(1, '"').append(name).append(1, '"').append(what.tail);
    RecordError(text);
}

// The window test shared by the guarded steps: the estimate of the result's decimal exponent,
// rounded to a CalcValue before it is compared with the bounds.
enum class Window { Underflow, Inside, Overflow };

Window CheckWindow(long double naturalLogOfMagnitude)
{
    const long double estimate = X(Round(naturalLogOfMagnitude / Ln10));
    if (estimate < -WindowLimit) {
        return Window::Underflow;
    }
    return estimate > WindowLimit ? Window::Overflow : Window::Inside;
}

} // namespace

// ---- CalcValue -------------------------------------------------------------------------------

CalcValue CalcValue::FromExtended(long double x)
{
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && defined(__x86_64__)
    // Every stored step comes through here, so the 80-bit value is rounded on its bits: a 64-bit
    // significand with an explicit leading 1, and a 15-bit biased exponent beside the sign.
    std::uint64_t significand = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&significand, &x, sizeof significand);
    std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&x) + sizeof significand, sizeof signAndExponent);
    constexpr int Bias = 16383;
    const int biased = signAndExponent & 0x7FFF;
    const bool negative = (signAndExponent & 0x8000) != 0;
    if (biased == 0x7FFF) {
        throw CalcError((significand << 1) != 0 ? InvalidOperationMessage : OverflowMessage);
    }
    if (biased < Bias - 128) {
        return CalcValue();
    }
    // Half a unit of the 40th bit is added, and the 24 bits below it are dropped; a carry out of
    // the top bit gives 2^(exponent + 1).
    constexpr int DroppedBits = 64 - SignificandBits;
    int exponent = biased - Bias;
    std::uint64_t rounded = significand + (std::uint64_t{1} << (DroppedBits - 1));
    if (rounded < significand) {
        rounded = std::uint64_t{1} << 63;
        ++exponent;
    }
    rounded &= ~((std::uint64_t{1} << DroppedBits) - 1);
    if (exponent >= 127) {
        throw CalcError(OverflowMessage);
    }
    const std::uint64_t bits = (negative ? std::uint64_t{1} << 63 : 0) |
                               (static_cast<std::uint64_t>(exponent + 1023) << 52) |
                               ((rounded & ~(std::uint64_t{1} << 63)) >> 11);
    return CalcValue(std::bit_cast<double>(bits));
#else
    if (std::isnan(x)) {
        throw CalcError(InvalidOperationMessage);
    }
    const long double magnitude = std::fabs(x);
    if (magnitude < SmallestMagnitude) {
        return CalcValue();
    }
    int exponent = 0;
    const long double fraction = std::frexp(magnitude, &exponent); // in [0.5, 1)
    // roundl rounds half away from zero; a carry to 2^40 is exact and raises the exponent.
    const long double rounded =
        std::ldexp(std::round(std::ldexp(fraction, SignificandBits)), exponent - SignificandBits);
    if (rounded >= 0x1p127L) {
        throw CalcError(OverflowMessage);
    }
    const double held = static_cast<double>(rounded); // exact: 40 bits in range
    return CalcValue(std::signbit(x) ? -held : held);
#endif
}

// ---- State helpers ---------------------------------------------------------------------------

void RecordError(std::string_view text)
{
    ExprFailed = true;
    ExprMessage.assign("Error:  ");
    ExprMessage.append(text);
    ExprMessage.push_back('.');
    if (ExprMessage.size() > MaxTextLength) {
        ExprMessage.resize(utf8Prefix(ExprMessage, MaxTextLength).size());
    }
}

void SkipBlanks()
{
    while (ExprPos <= ExprLen && Current() == ' ') {
        ++ExprPos;
    }
}

// ---- Scanner ---------------------------------------------------------------------------------

// integer = digit { digit }
// Each digit is accumulated with one rounding, so long runs drift above their exact value; a
// further digit is refused once the value exceeds 10^36.
CalcValue ScanInteger()
{
    CalcValue acc;
    while (!AtEnd() && IsDigit(Current())) {
        if (X(acc) > TenTo36) {
            RecordError(message::ConstantTooBig);
            break;
        }
        acc = Round(X(acc) * 10 + (Current() - '0'));
        ++ExprPos;
    }
    return acc;
}

// number = integer [ "." digit { digit } ] [ ( "e" | "E" ) [ "+" | "-" ] integer ]
// The fraction is built with a scale that is itself rounded at every digit. An exponent goes
// through the magnitude window; a number without one is bounded by the digit limit alone.
CalcValue ScanNumber()
{
    CalcValue v = ScanInteger();
    if (ExprFailed || AtEnd()) {
        return v;
    }
    char c = Current();
    if (c == '.') {
        ++ExprPos;
        if (AtEnd()) {
            RecordError(message::DecimalPartExpected);
            return v;
        }
        if (!IsDigit(Current())) {
            RecordError(message::DecimalPartMissing);
            return v;
        }
        long double scale = 1;
        while (!AtEnd() && IsDigit(Current())) {
            scale = X(Round(scale / 10));
            v = Round(X(v) + (Current() - '0') * scale);
            ++ExprPos;
        }
        if (AtEnd()) {
            return v;
        }
        c = Current();
    }
    if (c != 'e' && c != 'E') {
        return v;
    }
    ++ExprPos;
    if (AtEnd()) {
        RecordError(message::ExponentExpected);
        return v;
    }
    const bool negative = Current() == '-';
    if (Current() == '+' || Current() == '-') {
        ++ExprPos;
    }
    if (AtEnd()) {
        RecordError(message::ExponentMagnitudeExpected);
        return v;
    }
    if (!IsDigit(Current())) {
        RecordError(message::NonnumericExponent);
        return v;
    }
    long double n = X(ScanInteger());
    if (ExprFailed) {
        return v;
    }
    if (n > WindowLimit) {
        RecordError(message::ExponentTooLarge);
        return v;
    }
    long double m = 1;
    while (n > 0) {
        n = X(Round(n - 1));
        m = X(Round(m * 10));
    }
    if (negative) {
        m = X(Round(1 / m));
    }
    if (v.IsZero()) {
        return CalcValue();
    }
    switch (CheckWindow(std::log(m) + std::log(std::fabs(X(v))))) {
    case Window::Underflow:
        return CalcValue();
    case Window::Overflow:
        RecordError(message::ConstantTooBig);
        return v;
    case Window::Inside:
        break;
    }
    return Round(X(v) * m);
}

// ---- Built-in functions ----------------------------------------------------------------------

ArgChain::~ArgChain()
{
    // Released node by node, so a long chain never recurses through its destructors.
    while (head_) {
        head_ = std::move(head_->next);
    }
}

void ArgChain::PushFront(CalcValue value)
{
    head_ = std::make_unique<ArgNode>(ArgNode{value, std::move(head_)});
}

CalcValue PopArgument(ArgChain& chain)
{
    std::unique_ptr<ArgNode> node = std::move(chain.head_);
    chain.head_ = std::move(node->next);
    return node->value;
}

namespace {

// The count checks of every one-argument routine: exactly one argument, else its message and 0.
bool TakeOnlyArgument(std::string_view name, ArgChain& args, long double& x)
{
    if (args.Empty()) {
        RecordNamed(message::MissingArgument, name);
        return false;
    }
    x = X(PopArgument(args));
    if (!args.Empty()) {
        RecordNamed(message::ExtraneousArgument, name);
        return false;
    }
    return true;
}

// sin(x), or cos(x) when shiftOctants is 2. x = q * P + r exactly, with P the extended pi/4 and
// |r| <= P/2, so results near the zeros follow that P. The one-step reduction needs |x| < 2^63.
long double ReducedSine(long double x, unsigned shiftOctants)
{
    if (std::fabs(x) >= ReductionLimit) {
        throw CalcError(InvalidOperationMessage);
    }
    int quotient = 0;
    const long double r = std::remquo(x, PiOver4, &quotient);
    // remquo yields at least the low three bits of the quotient, which fix the octant.
    const unsigned octant = (static_cast<unsigned>(quotient) + shiftOctants) & 7U;
    const long double s = std::sin(r);
    const long double c = std::cos(r);
    switch (octant) {
    case 0:
        return s;
    case 1:
        return (c + s) * SqrtHalf;
    case 2:
        return c;
    case 3:
        return (c - s) * SqrtHalf;
    case 4:
        return -s;
    case 5:
        return -(c + s) * SqrtHalf;
    case 6:
        return -c;
    default:
        return (s - c) * SqrtHalf;
    }
}

} // namespace

CalcValue BuiltinAbs(std::string_view name, ArgChain& args)
{
    long double x = 0;
    if (!TakeOnlyArgument(name, args, x)) {
        return CalcValue();
    }
    return Round(std::fabs(x));
}

CalcValue BuiltinArcTan(std::string_view name, ArgChain& args)
{
    long double x = 0;
    if (!TakeOnlyArgument(name, args, x)) {
        return CalcValue();
    }
    return Round(std::atan(x));
}

CalcValue BuiltinCos(std::string_view name, ArgChain& args)
{
    long double x = 0;
    if (!TakeOnlyArgument(name, args, x)) {
        return CalcValue();
    }
    return Round(ReducedSine(x, 2));
}

CalcValue BuiltinExp(std::string_view name, ArgChain& args)
{
    long double x = 0;
    if (!TakeOnlyArgument(name, args, x)) {
        return CalcValue();
    }
    switch (CheckWindow(x)) {
    case Window::Underflow:
        return CalcValue();
    case Window::Overflow:
        RecordNamed(message::ExpOverflow, name);
        return CalcValue();
    case Window::Inside:
        break;
    }
    return Round(std::exp(x));
}

CalcValue BuiltinLn(std::string_view name, ArgChain& args)
{
    long double x = 0;
    if (!TakeOnlyArgument(name, args, x)) {
        return CalcValue();
    }
    if (x <= 0) {
        RecordNamed(message::NotPositive, name);
        return CalcValue();
    }
    return Round(std::log(x));
}

CalcValue BuiltinPi(std::string_view name, ArgChain& args)
{
    if (!args.Empty()) {
        RecordNamed(message::ExtraneousArgument, name);
        return CalcValue();
    }
    return Round(4 * std::atan(1.0L));
}

CalcValue BuiltinSin(std::string_view name, ArgChain& args)
{
    long double x = 0;
    if (!TakeOnlyArgument(name, args, x)) {
        return CalcValue();
    }
    return Round(ReducedSine(x, 0));
}

CalcValue BuiltinSqr(std::string_view name, ArgChain& args)
{
    long double x = 0;
    if (!TakeOnlyArgument(name, args, x)) {
        return CalcValue();
    }
    if (x == 0) {
        return CalcValue();
    }
    switch (CheckWindow(2 * std::log(std::fabs(x)))) {
    case Window::Underflow:
        return CalcValue();
    case Window::Overflow:
        RecordNamed(message::SqrOverflow, name);
        return CalcValue();
    case Window::Inside:
        break;
    }
    return Round(x * x);
}

CalcValue BuiltinSqrt(std::string_view name, ArgChain& args)
{
    long double x = 0;
    if (!TakeOnlyArgument(name, args, x)) {
        return CalcValue();
    }
    if (x < 0) {
        RecordNamed(message::NegativeArgument, name);
        return CalcValue();
    }
    return Round(std::sqrt(x));
}

namespace {

struct Builtin
{
    std::string_view name;
    CalcValue (*routine)(std::string_view, ArgChain&);
};

constexpr std::array<Builtin, 9> Builtins{{
    {"ABS", BuiltinAbs},
    {"ARCTAN", BuiltinArcTan},
    {"COS", BuiltinCos},
    {"EXP", BuiltinExp},
    {"LN", BuiltinLn},
    {"PI", BuiltinPi},
    {"SIN", BuiltinSin},
    {"SQR", BuiltinSqr},
    {"SQRT", BuiltinSqrt},
}};

} // namespace

// function call = name [ "(" simple expression { "," simple expression } ")" ]
// name          = letter { letter }   (case-insensitive; read into capitals)
// Every argument is evaluated before the name is looked up, so an error inside an argument stands
// even for an unknown name. The chain is released when this call returns or unwinds.
CalcValue ParseFunctionCall()
{
    std::string name;
    while (!AtEnd()) {
        char c = Current();
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c < 'A' || c > 'Z') {
            break;
        }
        name.push_back(c);
        ++ExprPos;
    }
    ArgChain args;
    bool ok = true;
    SkipBlanks();
    if (!AtEnd() && Current() == '(') {
        ++ExprPos;
        bool closed = false;
        while (!closed && ok && !AtEnd()) {
            const CalcValue v = ParseSimpleExpression();
            if (ExprFailed) {
                ok = false;
                break;
            }
            args.PushFront(v);
            SkipBlanks();
            if (!AtEnd()) {
                if (Current() == ')') {
                    closed = true;
                    ++ExprPos;
                } else if (Current() == ',') {
                    ++ExprPos;
                } else {
                    ok = false;
                    RecordError(message::CommaMissing);
                }
            }
        }
        if (ok && !closed) {
            ok = false;
            RecordError(message::ArgumentsNotTerminated);
        }
    }
    if (!ok) {
        return CalcValue();
    }
    const auto found = std::find_if(Builtins.begin(), Builtins.end(), [&](const Builtin& b) { return b.name == name; });
    if (found == Builtins.end()) {
        RecordNamed(message::UnrecognizedFunction, name);
        return CalcValue();
    }
    return found->routine(name, args);
}

// ---- Expressions and guarded arithmetic ------------------------------------------------------

// simple expression = [ "+" | "-" ] term { ( "+" | "-" ) term }
// The sign applies to the first term after its multiplications and divisions. Each "(" and each
// function argument costs one level of ParseSimpleExpression, ParseTerm and ParseFactor; the
// 255-byte text bounds the nesting at 254 levels, and these frames hold a few scalars only.
CalcValue ParseSimpleExpression()
{
    SkipBlanks();
    if (AtEnd()) {
        RecordError(message::SimpleExpressionExpected);
        return CalcValue();
    }
    const char sign = Current();
    if (sign == '+' || sign == '-') {
        ++ExprPos;
    }
    CalcValue result = ParseTerm();
    if (ExprFailed) {
        return result;
    }
    if (sign == '-') {
        result = -result;
    }
    while (!ExprFailed) {
        const std::string_view op = ReadAddingOperator();
        if (op != "+" && op != "-") {
            break;
        }
        const CalcValue right = ParseTerm();
        if (ExprFailed) {
            break;
        }
        result = op == "+" ? SafeAdd(result, right) : SafeSubtract(result, right);
    }
    return result;
}

// term = factor { ( "*" | "/" ) factor }
CalcValue ParseTerm()
{
    SkipBlanks();
    if (AtEnd()) {
        RecordError(message::TermExpected);
        return CalcValue();
    }
    CalcValue result = ParseFactor();
    while (!ExprFailed) {
        const std::string_view op = ReadMultiplyingOperator();
        if (op != "*" && op != "/") {
            break;
        }
        const CalcValue right = ParseFactor();
        if (ExprFailed) {
            break;
        }
        result = op == "*" ? SafeMultiply(result, right) : SafeDivide(result, right);
    }
    return result;
}

// factor = number | function call | "(" simple expression ")"
// A missing or wrong closing parenthesis keeps the value of the enclosed expression.
CalcValue ParseFactor()
{
    SkipBlanks();
    if (AtEnd()) {
        RecordError(message::FactorExpected);
        return CalcValue();
    }
    const char c = Current();
    if (c == '(') {
        ++ExprPos;
        const CalcValue v = ParseSimpleExpression();
        if (!ExprFailed) {
            SkipBlanks();
            if (AtEnd()) {
                RecordError(message::CloseParenExpected);
            } else if (Current() == ')') {
                ++ExprPos;
            } else {
                RecordError(message::CloseParenMissing);
            }
        }
        return v;
    }
    if (IsDigit(c)) {
        return ScanNumber();
    }
    if (IsLetter(c)) {
        return ParseFunctionCall();
    }
    RecordError(message::FactorStartExpected);
    return CalcValue();
}

namespace {

std::string_view ReadOperator(char first, char second)
{
    SkipBlanks();
    if (AtEnd()) {
        return {};
    }
    const std::string_view seen(&ExprText[static_cast<std::size_t>(ExprPos - 1)], 1);
    if (seen[0] == first || seen[0] == second) {
        ++ExprPos;
    }
    return seen;
}

} // namespace

std::string_view ReadAddingOperator()
{
    return ReadOperator('+', '-');
}

std::string_view ReadMultiplyingOperator()
{
    return ReadOperator('*', '/');
}

// Sums and differences are bounded by 10^37 in magnitude, tested in the extended format; a result
// of exactly 10^37 passes. Operands of opposite sign (for a sum) cannot overflow and are not tested.
CalcValue SafeAdd(CalcValue left, CalcValue right)
{
    const long double l = X(left);
    const long double r = X(right);
    if ((l > 0 && r > 0 && l > TenTo37 - r) || (l < 0 && r < 0 && l < -TenTo37 - r)) {
        RecordError(message::AdditionOverflow);
        return CalcValue();
    }
    return Round(l + r);
}

CalcValue SafeSubtract(CalcValue left, CalcValue right)
{
    const long double l = X(left);
    const long double r = X(right);
    if ((l < 0 && r > 0 && l < r - TenTo37) || (l > 0 && r < 0 && l > r + TenTo37)) {
        RecordError(message::SubtractionOverflow);
        return CalcValue();
    }
    return Round(l - r);
}

// Products and quotients are tested on the estimate of their decimal exponent before they are
// computed: above 37 is an overflow, below -37 the result is 0 without an error.
CalcValue SafeMultiply(CalcValue left, CalcValue right)
{
    if (left.IsZero() || right.IsZero()) {
        return CalcValue();
    }
    const long double l = X(left);
    const long double r = X(right);
    switch (CheckWindow(std::log(std::fabs(l)) + std::log(std::fabs(r)))) {
    case Window::Underflow:
        return CalcValue();
    case Window::Overflow:
        RecordError(message::MultiplicationOverflow);
        return CalcValue();
    case Window::Inside:
        break;
    }
    return Round(l * r);
}

CalcValue SafeDivide(CalcValue left, CalcValue right)
{
    if (right.IsZero()) {
        RecordError(message::DivisionByZero);
        return CalcValue();
    }
    if (left.IsZero()) {
        return CalcValue();
    }
    const long double l = X(left);
    const long double r = X(right);
    switch (CheckWindow(std::log(std::fabs(l)) - std::log(std::fabs(r)))) {
    case Window::Underflow:
        return CalcValue();
    case Window::Overflow:
        RecordError(message::DivisionOverflow);
        return CalcValue();
    case Window::Inside:
        break;
    }
    return Round(l / r);
}

void NoteErrorPosition()
{
    ExprErrorPos = ExprPos;
}

void EvaluateExpression(std::string_view text, CalcValue& value, std::uint8_t& errorPos)
{
    value = CalcValue();
    errorPos = 0;
    ExprText.assign(utf8Prefix(text, MaxTextLength));
    ExprErrorPos = 0;
    ExprLen = static_cast<std::int16_t>(ExprText.size());
    ExprFailed = false;
    ExprPos = 1;

    const CalcValue result = ParseSimpleExpression();
    if (ExprFailed) {
        NoteErrorPosition();
    } else {
        SkipBlanks();
        if (!AtEnd()) {
            // Text after a complete expression: reported by the position alone.
            NoteErrorPosition();
        }
    }
    value = result;
    errorPos = static_cast<std::uint8_t>(std::min<std::int16_t>(ExprErrorPos, 255));
}

} // namespace quillbox::calc

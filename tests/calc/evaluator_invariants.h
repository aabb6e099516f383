// SPDX-License-Identifier: GPL-3.0-or-later
// What must hold after every evaluation, whatever the text: used by the property test and the
// fuzz target.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "calc/evaluator.h"

namespace quillbox::calc::checks {

// The largest magnitude an evaluation can hand out: a digit run just under the digit limit,
// or a product whose rounded decimal exponent is 37.
inline constexpr double LargestResult = 1.0000001e37;

inline bool IsCalcValue(double v)
{
    if (v == 0) {
        return !std::signbit(v);
    }
    const double magnitude = std::fabs(v);
    if (!(magnitude >= CalcValue::SmallestMagnitude && magnitude <= CalcValue::LargestMagnitude)) {
        return false;
    }
    int exponent = 0;
    const double scaled = std::ldexp(std::frexp(magnitude, &exponent), CalcValue::SignificandBits);
    return scaled == std::floor(scaled);
}

// Empty when the state after EvaluateExpression(text, value, errorPos) is sound, else what broke.
inline std::string CheckEvaluation(CalcValue value, std::uint8_t errorPos)
{
    const double v = value.ToDouble();
    if (!IsCalcValue(v)) {
        return "value is not a CalcValue";
    }
    if (std::fabs(v) > LargestResult) {
        return "value outside the magnitude window";
    }
    if (ExprLen < 0 || static_cast<std::size_t>(ExprLen) != ExprText.size() || ExprText.size() > MaxTextLength) {
        return "ExprLen does not match ExprText";
    }
    if (ExprPos < 1 || ExprPos > ExprLen + 1) {
        return "ExprPos out of range";
    }
    if (ExprErrorPos < 0 || ExprErrorPos > ExprLen + 1) {
        return "ExprErrorPos out of range";
    }
    if (errorPos != (ExprErrorPos > 255 ? 255 : ExprErrorPos)) {
        return "errorPos differs from ExprErrorPos";
    }
    if (ExprFailed) {
        if (ExprErrorPos != ExprPos) {
            return "ExprErrorPos is not where the evaluation stopped";
        }
        if (ExprMessage.rfind("Error:  ", 0) != 0 || ExprMessage.size() > MaxTextLength ||
            (ExprMessage.size() < MaxTextLength && ExprMessage.back() != '.')) {
            return "message not framed: " + ExprMessage;
        }
    } else if (ExprErrorPos != 0) {
        if (ExprErrorPos > ExprLen || ExprText[static_cast<std::size_t>(ExprErrorPos - 1)] == ' ') {
            return "text after the expression not at a non-blank character";
        }
    }
    return {};
}

} // namespace quillbox::calc::checks

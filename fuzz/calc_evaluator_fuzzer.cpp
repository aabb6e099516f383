// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes as an expression, and as the square-root key's number.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "calc/calculator_text.h"
#include "calc/evaluator.h"
#include "tests/calc/evaluator_invariants.h"

using namespace quillbox::calc;

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    CalcValue value;
    std::uint8_t errorPos = 0;
    try {
        EvaluateExpression(text, value, errorPos);
    } catch (const CalcError& error) {
        // Only SIN and COS of an argument they cannot reduce abandon an evaluation.
        if (std::strcmp(error.what(), InvalidOperationMessage) != 0) {
            Fail(error.what());
        }
        return 0;
    }
    if (const std::string broken = checks::CheckEvaluation(value, errorPos); !broken.empty()) {
        Fail(broken.c_str());
    }

    // A shown result reads back as a number within the 7 digits it was written with.
    const double magnitude = std::fabs(value.ToDouble());
    const std::string shown = FormatResult(value, '.');
    if (magnitude >= 1e-36 && magnitude <= 1e36) {
        CalcValue again;
        EvaluateExpression(shown, again, errorPos);
        if (ExprFailed || errorPos != 0 || std::fabs(again.ToDouble() - value.ToDouble()) > 5.1e-7 * magnitude) {
            Fail(("result does not read back: " + shown).c_str());
        }
    }

    try {
        const CalcValue root = SquareRootOfText(text, '.');
        if (!checks::IsCalcValue(root.ToDouble()) || root < CalcValue()) {
            Fail("square root is not a non-negative CalcValue");
        }
    } catch (const CalcError&) {
        // Refused texts, overflow and negative numbers are reported to the user.
    }
    return 0;
}

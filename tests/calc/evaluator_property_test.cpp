// SPDX-License-Identifier: GPL-3.0-or-later
// Many generated expressions, from a fixed seed: whatever the text, the evaluation ends with a
// sound state, a value the number type can hold, and the same outcome when repeated.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>
#include <string>

#include "calc/calculator_text.h"
#include "calc/evaluator.h"
#include "tests/calc/evaluator_invariants.h"

using namespace quillbox::calc;

namespace {

// Pieces weighted towards well-formed expressions, with enough noise to reach every error.
std::string Generate(std::mt19937& random)
{
    // Besides well-formed pieces, there are unknown names, tabs, ';' and 'x' for the error paths.
    // Values like 9E18, 3.2E18 and 1E37 sit near the trigonometric limit and the overflow windows.
    static const char* const pieces[] = {
        "0",     "1",    "2",  "7",  "9",    "12",           "0.5",         "3.25", "1E36", "1e-36", "9E18", "3.2E18",
        "85",    "1E37", "2e", ".",  "E",    "e+",           "e-",          "+",    "-",    "*",     "/",    "(",
        ")",     ",",    " ",  "  ", "ABS(", "arctan(",      "COS(",        "EXP(", "ln(",  "PI",    "Sin(", "SQR(",
        "SQRT(", "FOO(", "x",  "\t", ";",    "999999999999", "0.000000001",
    };
    constexpr int pieceCount = sizeof pieces / sizeof pieces[0];
    std::uniform_int_distribution<int> length(0, 120);
    // The four picks past the last piece each append a random raw byte: 4 chances in 47 per pick.
    std::uniform_int_distribution<int> choose(0, pieceCount + 3);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text;
    // Up to 120 pieces can push the text past 255 bytes, so the cut is exercised too.
    for (int n = length(random); n > 0; --n) {
        const int pick = choose(random);
        if (pick >= pieceCount) {
            text.push_back(static_cast<char>(byte(random)));
        } else {
            text.append(pieces[pick]);
        }
    }
    return text;
}

// Only SIN and COS may abandon an evaluation by throwing. The letters are matched in any case,
// because function names are.
bool MayAbandon(const std::string& text)
{
    std::string upper(text);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper.find("SIN") != std::string::npos || upper.find("COS") != std::string::npos;
}

TEST(EvaluatorProperties, EveryGeneratedExpressionEndsSound)
{
    // A fixed seed makes any failing text come back on every run.
    std::mt19937 random(20240613);
    int failed = 0;
    int clean = 0;
    for (int i = 0; i < 40000; ++i) {
        const std::string text = Generate(random);
        CalcValue value;
        std::uint8_t errorPos = 0;
        try {
            EvaluateExpression(text, value, errorPos);
        } catch (const CalcError& error) {
            // A throw is allowed only when the text names a trigonometric function, and only with
            // the invalid-operation message.
            ASSERT_TRUE(MayAbandon(text)) << text;
            ASSERT_STREQ(error.what(), InvalidOperationMessage) << text;
            continue;
        }
        ASSERT_EQ(checks::CheckEvaluation(value, errorPos), "") << '"' << text << '"';
        (ExprFailed ? failed : clean)++;

        // Kept before repeating, because the second evaluation overwrites the shared ExprFailed
        // and ExprMessage.
        const bool wasFailed = ExprFailed;
        const std::string message = ExprMessage;
        CalcValue again;
        std::uint8_t againPos = 0;
        EvaluateExpression(text, again, againPos);
        // Evaluating the same text again must give the same result, so nothing from one evaluation
        // may change the next one's outcome.
        ASSERT_EQ(again, value) << text;
        ASSERT_EQ(againPos, errorPos) << text;
        ASSERT_EQ(ExprFailed, wasFailed) << text;
        // The message is compared only after a failure, because a clean evaluation leaves the
        // previous message in place.
        if (wasFailed) {
            ASSERT_EQ(ExprMessage, message) << text;
        }
        // Any value a sound evaluation hands out must also be printable.
        ASSERT_FALSE(FormatResult(value, '.').empty());
    }
    // The generator reaches both outcomes in quantity.
    EXPECT_GT(failed, 1000);
    // Both counts are checked, so a change to the generator cannot silently drop one of the two
    // paths.
    EXPECT_GT(clean, 1000);
}

} // namespace

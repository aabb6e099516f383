// SPDX-License-Identifier: GPL-3.0-or-later
// EvaluateExpression beside muparser, both reading and evaluating the same calculator
// expressions from their text on every iteration.
//
// muparser turns an expression into bytecode on the first Eval() after SetExpr() and reuses that
// bytecode on later Eval() calls, so an Eval() loop alone would measure evaluation without
// parsing. "muparser" calls SetExpr() + Eval() on one parser per expression (every iteration
// parses again); "muparser_new_parser" also builds the parser each time; "muparser_cached" is
// Eval() alone, for reference.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "calc/evaluator.h"

namespace {

struct Expression
{
    const char* label;
    std::string text;
};

const std::vector<Expression>& Expressions()
{
    static const std::vector<Expression> expressions{
        {"short_sum", "1+2"},
        {"sum_of_five", "12.5+7.25-3+0.125-4"},
        {"arithmetic", "2+3*4-5/2*(1.5+2.5)"},
        {"functions", "SQRT(16)+SIN(1)*COS(2)-LN(10)/EXP(1.5)"},
        {"functions_2", "ABS(-3.5)*ARCTAN(1)+SQR(2.5)-PI"},
        {"long_250",
         "SQRT(2.25)*(1.5+2.75)/3-ABS(-4.125)+SIN(0.5)*COS(0.25)+LN(12.5)/EXP(1.5)-ARCTAN(0.75)*PI+SQR(1.125)"
         "-(7.5-2.25)*(3.5+1.25)/(9.75-4.5)+12.5*0.8-6.25/2.5+(1.1+2.2+3.3+4.4)*(5.5-4.4)/(2.2*1.1)-SQR(0.5)"
         "+SQRT(10.24)-ABS(1.5-3.75)+9.99*2-(1.25+0.75)*4.5+3.1"},
    };
    return expressions;
}

// muparser names: lower case, "sqr" and "arctan" defined here, "pi" a constant.
std::string ForMuParser(const std::string& text)
{
    std::string lower;
    for (const char c : text) {
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return lower;
}

double Sqr(double x)
{
    return x * x;
}

double ArcTan(double x)
{
    return std::atan(x);
}

void Define(mu::Parser& parser)
{
    parser.DefineFun("sqr", Sqr);
    parser.DefineFun("arctan", ArcTan);
    parser.DefineConst("pi", std::numbers::pi);
}

void Quillbox(benchmark::State& state, const std::string& text)
{
    quillbox::calc::CalcValue value;
    std::uint8_t errorPos = 0;
    for (auto _ : state) {
        quillbox::calc::EvaluateExpression(text, value, errorPos);
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(errorPos);
    }
}

void MuParser(benchmark::State& state, const std::string& text)
{
    mu::Parser parser;
    Define(parser);
    for (auto _ : state) {
        parser.SetExpr(text);
        benchmark::DoNotOptimize(parser.Eval());
    }
}

void MuParserNewParser(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        mu::Parser parser;
        Define(parser);
        parser.SetExpr(text);
        benchmark::DoNotOptimize(parser.Eval());
    }
}

void MuParserCached(benchmark::State& state, const std::string& text)
{
    mu::Parser parser;
    Define(parser);
    parser.SetExpr(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.Eval());
    }
}

// Both evaluators must agree, or the comparison means nothing.
bool CheckAgreement()
{
    bool agree = true;
    for (const Expression& e : Expressions()) {
        quillbox::calc::CalcValue value;
        std::uint8_t errorPos = 0;
        quillbox::calc::EvaluateExpression(e.text, value, errorPos);
        mu::Parser parser;
        Define(parser);
        parser.SetExpr(ForMuParser(e.text));
        const double theirs = parser.Eval();
        const double ours = value.ToDouble();
        if (errorPos != 0 || std::fabs(ours - theirs) > 1e-9 * std::fabs(theirs)) {
            std::fprintf(stderr, "%s: quillbox %.15g (position %d), muparser %.15g\n", e.label, ours, errorPos, theirs);
            agree = false;
        }
    }
    return agree;
}

} // namespace

int main(int argc, char** argv)
{
    if (!CheckAgreement()) {
        return 1;
    }
    for (const Expression& e : Expressions()) {
        const std::string theirs = ForMuParser(e.text);
        benchmark::RegisterBenchmark(("quillbox/" + std::string(e.label)).c_str(), Quillbox, e.text);
        benchmark::RegisterBenchmark(("muparser/" + std::string(e.label)).c_str(), MuParser, theirs);
        benchmark::RegisterBenchmark(("muparser_new_parser/" + std::string(e.label)).c_str(), MuParserNewParser,
                                     theirs);
        benchmark::RegisterBenchmark(("muparser_cached/" + std::string(e.label)).c_str(), MuParserCached, theirs);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

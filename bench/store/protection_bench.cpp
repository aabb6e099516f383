// SPDX-License-Identifier: GPL-3.0-or-later
// Protected pages against the plain format: deriving the key at logon, and loading and saving a
// full page, each beside its plain counterpart in store_bench.cpp. After the run, the ratio of
// each protected step to its plain one is printed, the time of a logon, and the medians of a whole
// protected logon and of a password change.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/store/page_bench_helpers.h"
#include "store/data_directory.h"
#include "store/data_file.h"
#include "store/file_io.h"
#include "store/line_cipher.h"
#include "store/protection.h"

namespace {

using namespace quillbox::store;
using namespace quillbox::store::bench;

constexpr char Password[] = "marmalade";
const QString LongPassword = QStringLiteral("a passphrase of thirty bytes!!");
const QString OtherPassword = QStringLiteral("another passphrase, as long!!!");

// What a logon costs: the key file's Argon2id derivation with the limits a key file is written
// with, and the unwrapping of the data key.
void BM_UnwrapDataKey(benchmark::State& state)
{
    const NewKeyFile created = createKeyFile(Password);
    if (!created.check.ok())
        state.SkipWithError("no key file");
    for (auto _ : state) {
        const UnwrappedKey unwrapped = unwrapDataKey(created.keyFile, Password);
        if (!unwrapped.check.ok())
            state.SkipWithError("the key file did not open");
    }
}
BENCHMARK(BM_UnwrapDataKey)->Unit(benchmark::kMillisecond)->UseRealTime();

// A protected folder of nine full pages and the tab names, protected with the password.
void makeProtectedFolder(benchmark::State& state, const QString& password)
{
    for (const char* name : PageFileNames)
        writeWholeFile(QLatin1String(name), dataFileBytes(fullPage()));
    DataDirectory directory;
    const DataDirectory::ProtectionOutcome outcome = directory.protect(password, password);
    if (outcome.refusal || !outcome.blocked.isEmpty())
        state.SkipWithError("the folder was not protected");
}

// The whole logon of a protected folder, as the logon panel runs it: the key file opened with the
// password at the limits a key file is written with.
void BM_ProtectedLogon(benchmark::State& state)
{
    const ScratchDirectory scratch;
    makeProtectedFolder(state, LongPassword);
    for (auto _ : state) {
        DataDirectory directory;
        if (directory.logOn(LongPassword, QString()))
            state.SkipWithError("the logon was refused");
    }
}
BENCHMARK(BM_ProtectedLogon)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

// A password change in a protected folder of nine full pages: the current password checked, a
// key derived from the new one, and every file sealed with a new data key.
void BM_PasswordChange(benchmark::State& state)
{
    const ScratchDirectory scratch;
    makeProtectedFolder(state, LongPassword);
    DataDirectory directory;
    if (directory.logOn(LongPassword, QString()))
        state.SkipWithError("the logon was refused");
    const QString passwords[] = {LongPassword, OtherPassword};
    int current = 0;
    for (auto _ : state) {
        const QString& next = passwords[1 - current];
        if (directory.changePassword(passwords[current], next, next).refusal)
            state.SkipWithError("the change was refused");
        current = 1 - current;
    }
}
BENCHMARK(BM_PasswordChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

// Read the file, open it, split it into lines and decipher them.
void BM_LoadProtectedPage(benchmark::State& state)
{
    const ScratchDirectory scratch;
    const SecretKey key = SecretKey::generate();
    const std::vector<std::string> page = fullPage();
    checkedPage(state, page);
    writeWholeFile("qbxa.dat", sealFile(key, "qbxa.dat", dataFileBytes(page)).bytes);
    for (auto _ : state) {
        std::vector<std::string> lines =
            parseDataFile(openFile(key, "qbxa.dat", readWholeFile("qbxa.dat", MaxProtectedFileBytes + 1)).bytes);
        encrypt(lines, Decipher);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MaxFileBytes));
}
BENCHMARK(BM_LoadProtectedPage);

// Check the lines, encipher a copy, join it, seal it and replace the file atomically.
void BM_SaveProtectedPage(benchmark::State& state)
{
    const ScratchDirectory scratch;
    const SecretKey key = SecretKey::generate();
    const std::vector<std::string> page = fullPage();
    checkedPage(state, page);
    for (auto _ : state)
        writeWholeFile("qbxa.dat", sealFile(key, "qbxa.dat", savedBytes(state, page)).bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MaxFileBytes));
}
BENCHMARK(BM_SaveProtectedPage)->UseRealTime();

// The same two steps without the file system.
void BM_LoadProtectedPageInMemory(benchmark::State& state)
{
    const SecretKey key = SecretKey::generate();
    const std::vector<std::string> page = fullPage();
    checkedPage(state, page);
    const std::string bytes = sealFile(key, "qbxa.dat", dataFileBytes(page)).bytes;
    for (auto _ : state) {
        std::vector<std::string> lines = parseDataFile(openFile(key, "qbxa.dat", bytes).bytes);
        encrypt(lines, Decipher);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MaxFileBytes));
}
BENCHMARK(BM_LoadProtectedPageInMemory);

void BM_SaveProtectedPageInMemory(benchmark::State& state)
{
    const SecretKey key = SecretKey::generate();
    const std::vector<std::string> page = fullPage();
    checkedPage(state, page);
    for (auto _ : state) {
        std::string bytes = sealFile(key, "qbxa.dat", savedBytes(state, page)).bytes;
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MaxFileBytes));
}
BENCHMARK(BM_SaveProtectedPageInMemory);

// Each protected step and the plain step it is compared with.
constexpr struct
{
    const char* protectedStep;
    const char* plainStep;
} Pairs[] = {
    {"BM_LoadProtectedPage", "BM_LoadPage"},
    {"BM_SaveProtectedPage/real_time", "BM_SavePage/real_time"},
    {"BM_LoadProtectedPageInMemory", "BM_LoadPageInMemory"},
    {"BM_SaveProtectedPageInMemory", "BM_SavePageInMemory"},
};

// The console report, followed by the ratios of the pairs above.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, as the library's own console report does.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Each benchmark counts in the time it is declared with: real time where it says so.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                medians_[run.run_name.function_name] = {run.GetAdjustedRealTime() /
                                                            benchmark::GetTimeUnitMultiplier(run.time_unit),
                                                        static_cast<int>(run.repetitions)};
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.benchmark_name();
            const bool realTime = name.ends_with("/real_time");
            seconds_[name] = (realTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) /
                             benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    void printRatios() const
    {
        std::printf("\nProtected against plain, same run:\n");
        for (const auto& pair : Pairs) {
            const auto protectedTime = seconds_.find(pair.protectedStep);
            const auto plainTime = seconds_.find(pair.plainStep);
            if (protectedTime != seconds_.end() && plainTime != seconds_.end() && plainTime->second > 0)
                std::printf("  %-32s / %-24s = %10.2f\n", pair.protectedStep, pair.plainStep,
                            protectedTime->second / plainTime->second);
        }
        if (const auto logon = seconds_.find("BM_UnwrapDataKey/real_time"); logon != seconds_.end())
            std::printf("  logon, deriving and unwrapping the key: %.0f ms\n", logon->second * 1000);
        for (const char* step : {"BM_ProtectedLogon", "BM_PasswordChange"})
            if (const auto median = medians_.find(step); median != medians_.end())
                std::printf("  %s, median of %d runs: %.0f ms\n", step, median->second.second,
                            median->second.first * 1000);
    }

private:
    std::map<std::string, double> seconds_;                 // time of one iteration
    std::map<std::string, std::pair<double, int>> medians_; // seconds and repetitions
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}

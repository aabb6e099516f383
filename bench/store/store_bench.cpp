// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and saving a page of the largest size a data file may have.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/store/page_bench_helpers.h"
#include "store/data_file.h"
#include "store/file_io.h"
#include "store/line_cipher.h"

namespace {

using namespace quillbox::store;
using namespace quillbox::store::bench;

// Read the file, split it into lines and decipher them.
void BM_LoadPage(benchmark::State& state)
{
    const ScratchDirectory scratch;
    const std::vector<std::string> page = fullPage();
    checkedPage(state, page);
    writeWholeFile("qbxa.dat", dataFileBytes(page));
    for (auto _ : state) {
        std::vector<std::string> lines = parseDataFile(readWholeFile("qbxa.dat"));
        encrypt(lines, Decipher);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MaxFileBytes));
}
BENCHMARK(BM_LoadPage);

// Check the lines, encipher a copy, join it and replace the file atomically.
void BM_SavePage(benchmark::State& state)
{
    const ScratchDirectory scratch;
    // Two pages in turn, as saving the bytes a file already holds writes nothing.
    const std::vector<std::string> page = fullPage();
    std::vector<std::string> edited = page;
    edited.front().front() = 'k';
    checkedPage(state, page);
    checkedPage(state, edited);
    bool first = true;
    for (auto _ : state) {
        writeWholeFile("qbxa.dat", savedBytes(state, first ? page : edited));
        first = !first;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MaxFileBytes));
}
BENCHMARK(BM_SavePage)->UseRealTime();

// The same two steps without the file system, to show what the core itself costs.
void BM_LoadPageInMemory(benchmark::State& state)
{
    const std::vector<std::string> page = fullPage();
    checkedPage(state, page);
    const std::string bytes = dataFileBytes(page);
    for (auto _ : state) {
        std::vector<std::string> lines = parseDataFile(bytes);
        encrypt(lines, Decipher);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MaxFileBytes));
}
BENCHMARK(BM_LoadPageInMemory);

void BM_SavePageInMemory(benchmark::State& state)
{
    const std::vector<std::string> page = fullPage();
    checkedPage(state, page);
    for (auto _ : state) {
        std::string bytes = savedBytes(state, page);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MaxFileBytes));
}
BENCHMARK(BM_SavePageInMemory);

} // namespace

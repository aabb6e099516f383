// SPDX-License-Identifier: GPL-3.0-or-later
// A full page saved through the data directory with its history and without: the page file keeps
// what it held as a version before every save (with the history folder already at its twenty
// versions, so each save also removes the oldest), while the tab-name file, written by the same
// steps, keeps none. Both in one run, so that their medians compare.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/store/page_bench_helpers.h"
#include "store/data_directory.h"
#include "store/line_cipher.h"

namespace {

using namespace quillbox::store;
using namespace quillbox::store::bench;

void BM_SaveThroughDirectory(benchmark::State& state)
{
    const ScratchDirectory scratch;
    const bool history = state.range(0) == 1;
    const QString name = history ? DataDirectory::pageFile(0) : DataDirectory::TabNameFile;
    // Two pages in turn, as saving the bytes a file already holds writes nothing.
    std::vector<std::string> page = fullPage();
    std::vector<std::string> edited = page;
    edited.front().front() = 'k';
    checkedPage(state, page);
    checkedPage(state, edited);
    encrypt(page, Encipher);
    encrypt(edited, Encipher);
    const DataDirectory directory;
    bool first = true;
    for (std::size_t i = 0; i <= KeptVersions; ++i, first = !first)
        directory.writeDataFile(name, first ? page : edited);
    for (auto _ : state) {
        directory.writeDataFile(name, first ? page : edited);
        first = !first;
    }
    state.SetLabel(history ? "page file, with its history" : "tab-name file, no history");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MaxFileBytes));
}
BENCHMARK(BM_SaveThroughDirectory)->ArgName("history")->Arg(0)->Arg(1)->UseRealTime();

} // namespace

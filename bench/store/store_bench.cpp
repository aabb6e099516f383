// Loading and saving a page of the largest size a data file may have.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "store/data_file.h"
#include "store/file_io.h"
#include "store/line_cipher.h"

namespace {

using namespace quillbox::store;

// 128 lines of 253 bytes and one of 116, each followed by its break: exactly 32758 bytes. The
// text mixes one-, two- and three-byte characters.
std::vector<std::string> fullPage()
{
    const std::string pattern = "Konto 12-345 \xC3\xBC\xC3\xA9 \xE2\x82\xAC 99\tnote ";
    std::vector<std::string> lines;
    for (int i = 0; i < 129; ++i) {
        std::string line;
        const std::size_t size = i < 128 ? 253 : 116;
        while (line.size() < size)
            line += pattern[line.size() % pattern.size()];
        lines.push_back(line);
    }
    return lines;
}

// Works in a directory of its own, as the program does in its current directory.
class ScratchDirectory
{
public:
    ScratchDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillbox-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    ~ScratchDirectory()
    {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

std::string enciphered(std::vector<std::string> lines)
{
    encrypt(lines, Encipher);
    return formatDataFile(lines);
}

void checkedPage(benchmark::State& state, const std::vector<std::string>& page)
{
    if (!checkSave(page).ok() || enciphered(page).size() != MaxFileBytes)
        state.SkipWithError("the page is not a full storable page");
}

// What a save does before the file: check the lines, encipher a copy and join it.
std::string savedBytes(benchmark::State& state, const std::vector<std::string>& page)
{
    if (!checkSave(page).ok())
        state.SkipWithError("refused");
    return enciphered(page);
}

// Read the file, split it into lines and decipher them.
void BM_LoadPage(benchmark::State& state)
{
    const ScratchDirectory scratch;
    const std::vector<std::string> page = fullPage();
    checkedPage(state, page);
    writeWholeFile("qbxa.dat", enciphered(page));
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
    const std::string bytes = enciphered(page);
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

BENCHMARK_MAIN();

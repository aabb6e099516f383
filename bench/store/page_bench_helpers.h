// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A full page and a scratch directory, shared by the benchmarks of the store.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "store/data_file.h"
#include "store/line_cipher.h"
#include "tests/store/data_file_fixture.h"

namespace quillbox::store::bench {

// 128 lines of 253 bytes and one of 116, each followed by its break: exactly 32758 bytes. The
// text mixes one-, two- and three-byte characters.
inline std::vector<std::string> fullPage()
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

using testing::dataFileBytes;

inline void checkedPage(benchmark::State& state, const std::vector<std::string>& page)
{
    if (!checkSave(page).ok() || dataFileBytes(page).size() != MaxFileBytes)
        state.SkipWithError("the page is not a full storable page");
}

// What a save does before the file: check the lines, encipher a copy and join it.
inline std::string savedBytes(benchmark::State& state, const std::vector<std::string>& page)
{
    if (!checkSave(page).ok())
        state.SkipWithError("refused");
    return dataFileBytes(page);
}

} // namespace quillbox::store::bench

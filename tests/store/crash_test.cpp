// SPDX-License-Identifier: GPL-3.0-or-later
// Kills a process that keeps saving a page, at random moments, and checks after every kill that
// the page file holds exactly the old or the new page.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data_file_fixture.h"
#include "store/data_file.h"
#include "store/file_io.h"
#include "store/line_cipher.h"
#include "temp_dir_test.h"

namespace quillbox::store {
namespace {

constexpr auto TimeBudget = std::chrono::seconds(3);
constexpr int MaxKills = 300;
constexpr int MaxDelayMicroseconds = 2000;

std::vector<std::string> makePage(std::size_t lineCount, const std::string& word)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < lineCount; ++i)
        lines.push_back(std::to_string(i) + ' ' + word + " \xE2\x82\xAC\t" + std::string(i % 200, 'x'));
    return lines;
}

using testing::dataFileBytes;

// The save step of a page, over and over; reports every finished save through the pipe.
[[noreturn]] void saveForever(const std::vector<std::string>& first, const std::vector<std::string>& second,
                              int progress)
{
    try {
        for (unsigned round = 0;; ++round) {
            const std::vector<std::string>& page = round % 2 == 0 ? second : first;
            if (!checkSave(page).ok())
                _exit(3);
            writeWholeFile("qbxa.dat", dataFileBytes(page));
            if (write(progress, "s", 1) != 1)
                _exit(4);
        }
    } catch (...) {
        _exit(2);
    }
}

class CrashTest : public testing::TempDirTest
{
};

TEST_F(CrashTest, KilledSaveLeavesOldOrNewPage)
{
    // Pages of different sizes, so a file cut short or mixed from both never passes.
    const std::vector<std::string> first = makePage(200, "first");
    const std::vector<std::string> second = makePage(120, "second");
    const std::string firstBytes = dataFileBytes(first);
    const std::string secondBytes = dataFileBytes(second);
    ASSERT_LE(firstBytes.size(), MaxFileBytes);
    ASSERT_NE(firstBytes.size(), secondBytes.size());
    writeWholeFile("qbxa.dat", firstBytes);

    unsigned seed = 20261212;
    if (const char* text = std::getenv("QUILLBOX_CRASH_SEED"))
        seed = static_cast<unsigned>(std::strtoul(text, nullptr, 10));
    std::cout << "seed " << seed << " (set QUILLBOX_CRASH_SEED to repeat another run)\n";
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, MaxDelayMicroseconds);

    int kills = 0;
    int saves = 0;
    int sawFirst = 0;
    int sawSecond = 0;
    const auto start = std::chrono::steady_clock::now();
    while (kills < MaxKills && std::chrono::steady_clock::now() - start < TimeBudget) {
        int progress[2];
        ASSERT_EQ(pipe(progress), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(progress[0]);
            saveForever(first, second, progress[1]);
        }
        close(progress[1]);
        // Every other child may be killed before its first save finishes; the rest only after one
        // has, so that saves which replace the file are killed too, however long a save takes on
        // this disk. A child that ended instead of saving shows in its exit status below.
        char finished = 0;
        if (kills % 2 == 1 && read(progress[0], &finished, 1) == 1)
            ++saves;
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saving process ended by itself, status " << status << ", after kill " << kills;
        char buffer[64];
        for (ssize_t got; (got = read(progress[0], buffer, sizeof buffer)) > 0;)
            saves += static_cast<int>(got);
        close(progress[0]);
        ++kills;

        const std::string bytes = readWholeFile("qbxa.dat");
        ASSERT_TRUE(bytes == firstBytes || bytes == secondBytes)
            << "after kill " << kills << " the file holds " << bytes.size() << " bytes of neither page";
        std::vector<std::string> lines = parseDataFile(bytes);
        encrypt(lines, Decipher);
        ASSERT_TRUE(lines == first || lines == second);
        (bytes == firstBytes ? sawFirst : sawSecond)++;
    }

    // Temporary files are named after the page file and may be left behind by a kill; they
    // never take the page's place, but count them so a change in how they appear shows up.
    const std::vector<std::string> left = entries();
    std::cout << kills << " kills, " << saves << " saves finished, first page seen " << sawFirst
              << " times, second page " << sawSecond << " times, " << left.size() - 1
              << " temporary files left behind\n";
    EXPECT_GT(saves, 0) << "no save finished before a kill; the test did not exercise replacing the file";
}

} // namespace
} // namespace quillbox::store

// SPDX-License-Identifier: GPL-3.0-or-later
// Runs Quillbox and the bare Qt program in turns, each as a whole process on the offscreen
// platform, and prints for each the median time from launch to its first painted frame, the
// median time until its start-up is over (the first idle moment after that frame: Quillbox then
// has built what its logon panel hides) and the median peak resident memory of the whole
// start-up, with Quillbox's ratios to the bare program.
//
//   startup_compare <rounds> <quillbox program> <bare program> [<text program>]
//
// The text program, a window of the same size with one label, shows what drawing any text costs
// (the font set-up of the system): a part of Quillbox's time that no construction order removes.
//
// Each program runs in a data directory of its own, made by a first round that is not counted,
// so that Quillbox starts as it does for a returning user: with its settings files in place.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run
{
    double firstFrame = 0; // milliseconds
    double idle = 0;       // milliseconds
    double peakMebibytes = 0;
};

long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "startup_compare: %s\n", what.c_str());
    std::exit(1);
}

// Starts the program in its directory and waits for it to report its first frame and end.
Run launch(const std::string& program, const std::filesystem::path& directory)
{
    int output[2];
    if (pipe(output) != 0)
        fail("no pipe");
    const long long start = monotonicNanoseconds();
    const pid_t child = fork();
    if (child < 0)
        fail("cannot start " + program);
    if (child == 0) {
        dup2(output[1], STDOUT_FILENO);
        const int nothing = open("/dev/null", O_WRONLY);
        dup2(nothing, STDERR_FILENO);
        close(output[0]);
        close(output[1]);
        if (chdir(directory.c_str()) != 0)
            _exit(126);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    std::string reported;
    char buffer[64];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;)
        reported.append(buffer, static_cast<std::size_t>(got));
    close(output[0]);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::count(reported.begin(), reported.end(), '\n') != 2)
        fail(program + " did not report its first frame");
    // The probe ends the process without closing the window, so Quillbox leaves its lock file
    // behind; it goes here, as a clean exit would remove it.
    std::filesystem::remove(directory / "quillbox.lock");
    const std::size_t lineEnd = reported.find('\n');
    const auto since = [start](const std::string& clock) {
        return static_cast<double>(std::stoll(clock) - start) / 1e6;
    };
    return {since(reported.substr(0, lineEnd)), since(reported.substr(lineEnd + 1)),
            static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Series
{
    std::string name;
    std::string program;
    std::filesystem::path directory;
    std::vector<double> firstFrame;
    std::vector<double> idle;
    std::vector<double> peakMebibytes;
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4)
        fail("usage: startup_compare <rounds> <quillbox program> <bare program> [<text program>]");
    const int rounds = std::atoi(argv[1]);
    if (rounds < 1)
        fail("rounds must be a positive number");

    char pattern[] = "/tmp/quillbox-startup-XXXXXX";
    if (!mkdtemp(pattern))
        fail("no temporary directory");
    const std::filesystem::path root = pattern;
    const char* const names[] = {"Quillbox", "bare Qt window", "window + label"};
    std::vector<Series> programs;
    for (int i = 2; i < argc && i < 5; ++i) {
        // Absolute, as each program starts in a directory of its own.
        programs.push_back({names[i - 2], std::filesystem::absolute(argv[i]), root / std::to_string(i), {}, {}, {}});
        std::filesystem::create_directory(programs.back().directory);
        launch(programs.back().program, programs.back().directory);
    }

    // In turns, and each round starting with the next program, so that none gains from the
    // caches another one warmed.
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < programs.size(); ++turn) {
            Series& series = programs[(static_cast<std::size_t>(round) + turn) % programs.size()];
            const Run run = launch(series.program, series.directory);
            series.firstFrame.push_back(run.firstFrame);
            series.idle.push_back(run.idle);
            series.peakMebibytes.push_back(run.peakMebibytes);
        }
    }
    std::filesystem::remove_all(root);

    std::printf("%d rounds, offscreen platform, medians\n", rounds);
    std::printf("%-22s %12s %14s %14s\n", "program", "first frame", "start-up over", "peak memory");
    for (const Series& series : programs)
        std::printf("%-22s %9.1f ms %11.1f ms %10.1f MiB\n", series.name.c_str(), median(series.firstFrame),
                    median(series.idle), median(series.peakMebibytes));
    const Series& quillbox = programs.front();
    for (std::size_t i = 1; i < programs.size(); ++i)
        std::printf("%-22s %11.2fx %13.2fx %13.2fx\n", ("ratio to " + programs[i].name).c_str(),
                    median(quillbox.firstFrame) / median(programs[i].firstFrame),
                    median(quillbox.idle) / median(programs[i].idle),
                    median(quillbox.peakMebibytes) / median(programs[i].peakMebibytes));
    return 0;
}

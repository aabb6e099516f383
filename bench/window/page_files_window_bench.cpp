// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and saving a full page through the main window: the file steps of TempMemo, the
// cipher and the copies between the memos, as a page selection and a Save run them.
// Run with QT_QPA_PLATFORM=offscreen where there is no display.
#include "app/main_window.h"
#include "store/data_file.h"
#include "ui/memo.h"
#include "ui/notebook.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int AccountsPage = 2;

// 127 lines of 255 characters and one of 117: with their line breaks exactly the 32,758 bytes a
// page file may hold.
QStringList fullPage()
{
    QStringList lines;
    for (int i = 0; i < 127; ++i)
        lines.append(QString(255, QChar('a' + i % 26)));
    lines.append(QString(117, 'z'));
    return lines;
}

class Window
{
public:
    Window()
    {
        QDir::setCurrent(directory_.path());
        form_.completeStartUp();
        form_.TabbedNotebook1->setPageIndex(AccountsPage);
        form_.AccountsMemo->setLines(fullPage());
        form_.SaveMemoBtnClick();
    }
    ~Window() { QDir::setCurrent(QDir::tempPath()); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    TForm1& form() { return form_; }

private:
    QTemporaryDir directory_;
    TForm1 form_;
};

void LoadFullPage(benchmark::State& state)
{
    Window window;
    for (auto _ : state)
        window.form().LoadPageFile(AccountsPage);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(quillbox::store::MaxFileBytes));
}
BENCHMARK(LoadFullPage)->Unit(benchmark::kMillisecond);

void SaveFullPage(benchmark::State& state)
{
    // Two pages in turn, as saving the bytes a file already holds writes nothing.
    Window window;
    QStringList pages[2] = {fullPage(), fullPage()};
    pages[1].front() = QString(255, 'k');
    int next = 1;
    for (auto _ : state) {
        state.PauseTiming();
        window.form().AccountsMemo->setLines(pages[next]);
        next = 1 - next;
        state.ResumeTiming();
        window.form().SaveMemoBtnClick();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(quillbox::store::MaxFileBytes));
}
BENCHMARK(SaveFullPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

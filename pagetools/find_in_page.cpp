// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "app/page_table.h"
#include "store/file_io.h"
#include "ui/dialogs.h"
#include "ui/find_dialog.h"
#include "ui/memo.h"
#include "ui/notebook.h"

#include <optional>

namespace {

// Where the first occurrence of the text at or after a position starts in these lines, if any.
// Positions count characters, a line break as two; a text never runs on into the next line, and
// an empty text is never found.
std::optional<int> occurrence(const QStringList& lines, const QString& text, Qt::CaseSensitivity sensitivity, int from)
{
    if (text.isEmpty())
        return std::nullopt;
    int lineStart = 0;
    for (const QString& line : lines) {
        const int lineEnd = lineStart + static_cast<int>(line.size());
        if (from <= lineEnd) {
            const qsizetype column = line.indexOf(text, qMax(from - lineStart, 0), sensitivity);
            if (column >= 0)
                return lineStart + static_cast<int>(column);
        }
        lineStart = lineEnd + 2;
    }
    return std::nullopt;
}

// Each press goes on after what the last one selected, so repeated presses walk through the
// occurrences; with nothing selected there is nothing to go on from, and the search starts at the
// top.
int selectionEnd(const ui::Memo& memo)
{
    return memo.selLength() > 0 ? memo.selStart() + memo.selLength() : 0;
}

void selectMatch(ui::Memo& memo, int start, const QString& text)
{
    memo.focus();
    memo.setSelStart(start);
    // Ignoring case folds one character to one, so the match is as long as the text.
    memo.setSelLength(static_cast<int>(text.size()));
}

// The lines a text page shows once it is selected: the page on show keeps what the user has
// typed, and so does a page without a file, which selecting leaves as it is; any other page is
// read from its file as selecting it reads it.
QStringList shownLines(TForm1& window, int page)
{
    const QString file = window.pageFileName(page);
    if (page == window.TabbedNotebook1->pageIndex() || !quillbox::store::fileExists(file))
        return window.pageMemo(page)->lines();
    return window.ReadTextLines(file);
}

// Goes to the page that holds the match as any change of page goes, then selects the match there.
void showMatch(TForm1& window, int page, int start, const QString& text, Qt::CaseSensitivity sensitivity)
{
    ui::Memo* memo = window.pageMemo(page);
    if (page != window.TabbedNotebook1->pageIndex()) {
        window.TabbedNotebook1->requestPage(page);
        // The page left could not be saved, and the user has been told why: the search stays there.
        if (window.TabbedNotebook1->pageIndex() != page)
            return;
        // Looked up again in what the page now shows, in case reading it failed after all.
        const std::optional<int> shown = occurrence(memo->lines(), text, sensitivity, 0);
        if (!shown)
            return;
        start = *shown;
    }
    window.FindPage = static_cast<short>(page);
    selectMatch(*memo, start, text);
}

// The Find page from where the last press left it, then the other text pages in page order round
// to it, then the Find page from its top: the first match on that road is shown.
void findInAllPages(TForm1& window, const QString& text, Qt::CaseSensitivity sensitivity)
{
    constexpr int first = TForm1::FirstTextPage;
    constexpr int count = quillbox::app::TextPageCount;
    const int startPage = window.FindPage;
    // A Find page not on show is read afresh, so nothing of its memo's selection stands in it.
    const int from = startPage == window.TabbedNotebook1->pageIndex() ? selectionEnd(*window.pageMemo(startPage)) : 0;
    const int steps = from > 0 ? count + 1 : count;
    for (int step = 0; step < steps; ++step) {
        const int page = first + (startPage - first + step) % count;
        const std::optional<int> start = occurrence(shownLines(window, page), text, sensitivity, step == 0 ? from : 0);
        if (start)
            return showMatch(window, page, *start, text, sensitivity);
    }
    ui::dialogs().message(QStringLiteral("Text not found."));
}

} // namespace

void TForm1::FindButtonClick()
{
    FindPage = static_cast<short>(TabbedNotebook1->pageIndex());
    FindDialog1->execute();
}

void TForm1::FindDialog1Find()
{
    // The page whose Find button was pressed last is searched, whether or not it is on show.
    ui::Memo* memo = pageMemo(FindPage);
    if (!memo)
        return;
    const QString text = FindDialog1->findText();
    const Qt::CaseSensitivity sensitivity = FindDialog1->matchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (FindDialog1->allPages())
        return findInAllPages(*this, text, sensitivity);
    const QStringList lines = memo->lines();
    if (lines.isEmpty())
        return;
    const int from = selectionEnd(*memo);
    if (const std::optional<int> start = occurrence(lines, text, sensitivity, from))
        return selectMatch(*memo, *start, text);
    // Past the last occurrence the selection is given up, so that the next press starts again at
    // the top: going round takes a press that says so.
    if (memo->selLength() > 0)
        memo->setSelStart(from);
    ui::dialogs().message(QStringLiteral("Text not found."));
}

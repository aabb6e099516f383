#include "app/main_window.h"

#include "ui/dialogs.h"
#include "ui/find_dialog.h"
#include "ui/memo.h"
#include "ui/notebook.h"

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
    const QStringList lines = memo->lines();
    if (lines.isEmpty())
        return;
    const QString text = FindDialog1->findText();
    const Qt::CaseSensitivity sensitivity = FindDialog1->matchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Each press goes on after what the last one selected, so repeated presses walk through the
    // occurrences; with nothing selected there is nothing to go on from, and the search starts at
    // the top. Positions count characters, a line break as two.
    const int selectionEnd = memo->selLength() > 0 ? memo->selStart() + memo->selLength() : 0;
    int lineStart = 0;
    for (const QString& line : lines) {
        const int lineEnd = lineStart + static_cast<int>(line.size());
        if (!text.isEmpty() && selectionEnd <= lineEnd) {
            const qsizetype column = line.indexOf(text, qMax(selectionEnd - lineStart, 0), sensitivity);
            if (column >= 0) {
                memo->focus();
                memo->setSelStart(lineStart + static_cast<int>(column));
                // Ignoring case folds one character to one, so the match is as long as the text.
                memo->setSelLength(static_cast<int>(text.size()));
                return;
            }
        }
        lineStart = lineEnd + 2;
    }
    // Past the last occurrence the selection is given up, so that the next press starts again at
    // the top: going round takes a press that says so.
    if (memo->selLength() > 0)
        memo->setSelStart(selectionEnd);
    ui::dialogs().message(QStringLiteral("Text not found."));
}

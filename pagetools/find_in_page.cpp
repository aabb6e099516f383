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
    const QString text = FindDialog1->findText();
    const int lineCount = memo->lineCount();
    if (lineCount == 0)
        return;
    // Every search starts at the first line and selects the first match: the match and the one
    // character after it. Positions count characters, a line break as two.
    int lineStart = 0;
    for (int i = 0; i < lineCount; ++i) {
        const QString line = memo->line(i);
        const qsizetype column = text.isEmpty() ? -1 : line.indexOf(text, 0, Qt::CaseSensitive);
        if (column >= 0) {
            memo->focus();
            memo->setSelStart(lineStart + static_cast<int>(column));
            memo->setSelLength(static_cast<int>(text.size()) + 1);
            return;
        }
        lineStart += static_cast<int>(line.size()) + 2;
    }
    ui::dialogs().message(QStringLiteral("Text not found."));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "app/page_table.h"
#include "store/data_directory.h"
#include "ui/dialogs.h"
#include "ui/dispatcher.h"
#include "ui/history_dialog.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "ui/placement.h"

#include <utility>
#include <vector>

void TForm1::buildHistoryButtons()
{
    for (int page = FirstTextPage; page <= LastTextPage; ++page) {
        const quillbox::app::PageFacts& facts = quillbox::app::PageTable[page];
        ui::Button* history = quillbox::app::placeButton(*this, TabbedNotebook1->page(page), facts.text.history,
                                                         QStringLiteral("History"), {280, 88, 56, 24});
        // The size of the Sort caption above it, so that the longer word fits with room to spare.
        history->setFont(ui::face(font().family(), 11));
        history->setToolTip(QStringLiteral("Earlier versions of this page"));
        ui::onClick(history, [this] { HistoryBtnClick(); });
        // Below Sort and above Return, for the Tab key too.
        QWidget::setTabOrder(this->*facts.text.sort.member, history);
        QWidget::setTabOrder(history, this->*facts.back.member);
    }
}

void TForm1::HistoryBtnClick()
{
    const int page = TabbedNotebook1->pageIndex();
    ui::Memo* memo = pageMemo(page);
    if (!memo)
        return;
    // Saved first, as leaving the page would save it: what the user typed since becomes the
    // newest version once a restored text is saved over it, so a Restore loses nothing.
    SaveMemoBtnClick();
    const QString caption = TabbedNotebook1->pageName(page);
    std::vector<ui::PageVersion> versions;
    for (quillbox::store::DataDirectory::PageVersion& kept : Directory->pageHistory(pageFileName(page)))
        versions.push_back({kept.keptAt, std::move(kept.text), std::move(kept.unreadable)});
    if (versions.empty()) {
        ui::dialogs().message(QStringLiteral("The page %1 has no earlier versions yet: one is kept each time a save "
                                             "replaces the text the page's file holds.")
                                  .arg(caption));
        return;
    }
    const std::optional<std::size_t> chosen = ui::dialogs().chooseVersion(caption, versions);
    if (!chosen)
        return;
    memo->replaceLinesAsEdit(versions[*chosen].lines);
    memo->setFocus(Qt::OtherFocusReason);
}

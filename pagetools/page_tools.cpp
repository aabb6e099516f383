// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "app/page_table.h"
#include "ui/dispatcher.h"
#include "ui/find_dialog.h"
#include "ui/list_box.h"
#include "ui/notebook.h"
#include "ui/placement.h"

// Builds one find dialog and one list box for the whole window, then a Find and a Sort button on
// every text page from FirstTextPage through LastTextPage, both ends included.
void TForm1::buildPageTools()
{
    FindDialog1 = ui::named(new ui::FindDialog(this), "FindDialog1");
    // The dialog's find-next signal runs FindDialog1Find, which searches the page that FindPage
    // names.
    ui::connectHandler(FindDialog1, &ui::FindDialog::findNext, [this] { FindDialog1Find(); });
    ListBox1 = ui::named(new ui::ListBox(this), "ListBox1");

    for (int page = FirstTextPage; page <= LastTextPage; ++page) {
        const quillbox::app::PageFacts& facts = quillbox::app::PageTable[page];
        QWidget* container = TabbedNotebook1->page(page);
        ui::Button* find =
            quillbox::app::placeButton(*this, container, facts.text.find, QStringLiteral("Find"), {280, 32, 56, 24});
        // Ctrl+F is bound on the Find button of each text page.
        find->bindKey(QKeySequence(Qt::CTRL | Qt::Key_F), QStringLiteral("Text search for this page"));
        ui::Button* sort =
            quillbox::app::placeButton(*this, container, facts.text.sort, QStringLiteral("Sort"), {280, 60, 56, 24});
        // The Sort caption takes the window's own font family at size 11.
        sort->setFont(ui::face(font().family(), 11));
        ui::onClick(find, [this] { FindButtonClick(); });
        ui::onClick(sort, [this] { SortBtnClick(); });
        // The tools stand between the page's Save and Return buttons, for the Tab key too.
        QWidget::setTabOrder(this->*facts.text.save.member, find);
        QWidget::setTabOrder(find, sort);
        // The chain runs Save, Find, Sort, then the page's Return button.
        QWidget::setTabOrder(sort, this->*facts.back.member);
    }
}

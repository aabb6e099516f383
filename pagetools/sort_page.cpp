// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "ui/list_box.h"
#include "ui/memo.h"
#include "ui/notebook.h"

void TForm1::SortBtnClick()
{
    ui::Memo* memo = pageMemo(TabbedNotebook1->pageIndex());
    if (!memo)
        return;
    ListBox1->setItems(memo->lines());
    ListBox1->setSorted(true);
    // The sorted page is saved like any edit. A page without lines keeps the changed flag it had,
    // so that text the user deleted is still saved as deleted.
    const bool changed = memo->changed();
    memo->setLines(ListBox1->items());
    memo->setChanged(changed || memo->changed());
}

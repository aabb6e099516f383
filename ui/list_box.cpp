// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/list_box.h"

#include <QCollator>

#include <algorithm>

namespace ui {

ListBox::ListBox(QWidget* parent) : QWidget(parent)
{
    hide();
}

void ListBox::setItems(const QStringList& items)
{
    items_ = items;
    if (sorted_)
        sortItems();
}

void ListBox::setSorted(bool sorted)
{
    sorted_ = sorted;
    if (sorted_)
        sortItems();
}

void ListBox::sortItems()
{
    // The collation of the user's locale, taken afresh at every sort.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items_.begin(), items_.end(), [&collator](const QString& a, const QString& b) {
        if (a.isEmpty() || b.isEmpty())
            return a.isEmpty() && !b.isEmpty();
        return collator.compare(a, b) < 0;
    });
}

} // namespace ui

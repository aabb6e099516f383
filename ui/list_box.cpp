#include "ui/list_box.h"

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
    std::stable_sort(items_.begin(), items_.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

} // namespace ui

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QWidget>

namespace ui {

// A list of strings that the user never sees. In sorted mode its items stay in the order of the
// user's locale, upper and lower case alike: empty items first, items that compare equal in the
// order they were given, duplicates all kept.
class ListBox : public QWidget
{
    Q_OBJECT

public:
    explicit ListBox(QWidget* parent = nullptr);

    const QStringList& items() const { return items_; }
    void setItems(const QStringList& items);
    bool sorted() const { return sorted_; }
    void setSorted(bool sorted);

private:
    void sortItems();

    QStringList items_;
    bool sorted_ = false;
};

} // namespace ui

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstddef>

class QCheckBox;
class QLineEdit;

namespace ui {

// The modeless find dialog: a find text of at most 255 bytes of UTF-8 that stays between
// searches, Match case, ticked until the user clears it, and All pages, clear until the user
// ticks it; the Find Next button emits findNext(). Whole word and the direction are not offered:
// the search goes downward.
class FindDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr std::size_t MaxFindBytes = 255;

    explicit FindDialog(QWidget* parent = nullptr);

    QString findText() const;
    // Replaces the find text; the undo history of the old one goes with it.
    void setFindText(const QString& text);
    bool matchCase() const;
    void setMatchCase(bool on);
    // Whether Find Next goes on into the other pages.
    bool allPages() const;
    void setAllPages(bool on);
    // Opens the dialog beside its parent's window, or brings it forward where it is when it is
    // open.
    void execute();

signals:
    void findNext();

private:
    QLineEdit* text_;
    QCheckBox* matchCase_;
    QCheckBox* allPages_;
};

// Where a window whose frame has this size goes so that it covers none of the owner's frame:
// to its right, else below it, else to its left, else above it, whichever first fits whole in
// the screen's available area. When none fits it goes as near the right as the screen allows.
QPoint besideWindow(const QRect& owner, const QSize& size, const QRect& screen);

} // namespace ui

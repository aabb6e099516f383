#pragma once

#include <QDialog>

#include <cstddef>

class QCheckBox;
class QLineEdit;

namespace ui {

// The modeless find dialog: a find text of at most 255 bytes of UTF-8 that stays between
// searches, and Match case, ticked until the user clears it; the Find Next button emits
// findNext(). Whole word and the direction are not offered: the search goes downward.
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
    // Opens the dialog, or brings it forward when it is open.
    void execute();

signals:
    void findNext();

private:
    QLineEdit* text_;
    QCheckBox* matchCase_;
};

} // namespace ui

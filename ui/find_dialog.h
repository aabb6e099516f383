#pragma once

#include <QDialog>

#include <cstddef>

class QLineEdit;

namespace ui {

// The modeless find dialog: a find text of at most 255 bytes of UTF-8 that stays between
// searches, searching downward only, with the Find Next button emitting findNext(). Match case,
// whole word and the direction are not offered.
class FindDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr std::size_t MaxFindBytes = 255;

    explicit FindDialog(QWidget* parent = nullptr);

    QString findText() const;
    // Replaces the find text; the undo history of the old one goes with it.
    void setFindText(const QString& text);
    // Opens the dialog, or brings it forward when it is open.
    void execute();

signals:
    void findNext();

private:
    QLineEdit* text_;
};

} // namespace ui

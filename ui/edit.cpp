// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/edit.h"

#include "ui/button.h"

#include <QKeyEvent>
#include <QValidator>

namespace ui {
namespace {

class ByteLimit final : public QValidator
{
    Q_OBJECT

public:
    ByteLimit(int maxBytes, QObject* parent) : QValidator(parent), maxBytes_(maxBytes) {}

    State validate(QString& input, int&) const override
    {
        // Counts UTF-8 bytes, not characters, and an Invalid result makes the edit refuse the
        // change: with maxBytes 4, "ab€" is 5 bytes and is refused.
        return input.toUtf8().size() <= maxBytes_ ? Acceptable : Invalid;
    }

private:
    int maxBytes_;
};

} // namespace

Edit::Edit(QWidget* parent) : QLineEdit(parent)
{
}

void Edit::setPasswordMask()
{
    setEchoMode(QLineEdit::Password);
    // 42 is the character code of "*", the mask the header promises.
    setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}

void Edit::setMaxBytes(int maxBytes)
{
    // The validator is parented to the edit, which deletes it along with itself.
    setValidator(new ByteLimit(maxBytes, this));
}

void Edit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter becomes character 13; keys that produce no text, such as arrows, are not reported.
    const QChar key = enter ? QChar(13) : (event->text().isEmpty() ? QChar() : event->text().front());
    if (!key.isNull())
        emit keyPressed(key);
    // The edit handles the key first, and only then may Enter press the default button of its
    // area.
    QLineEdit::keyPressEvent(event);
    if (enter) {
        if (Button* button = Button::defaultButtonFor(this))
            button->click();
    }
}

} // namespace ui

#include "edit.moc"

#include "ui/edit.h"

#include "ui/button.h"
#include "ui/dispatcher.h"

#include <QKeyEvent>

namespace ui {

Edit::Edit(QWidget* parent) : QLineEdit(parent)
{
}

void Edit::setPasswordMask()
{
    setEchoMode(QLineEdit::Password);
    setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}

void Edit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QChar key = enter ? QChar(13) : (event->text().isEmpty() ? QChar() : event->text().front());
    if (onKeyPress && !key.isNull())
        runHandler([&] { onKeyPress(key); });
    QLineEdit::keyPressEvent(event);
    if (enter) {
        if (Button* button = Button::defaultButtonOf(window()))
            button->click();
    }
}

} // namespace ui

#include "ui/button.h"

#include "ui/dispatcher.h"
#include "ui/help.h"

#include <QKeyEvent>
#include <QStyle>
#include <QVariant>

namespace ui {
namespace {

constexpr const char* DefaultButtonProperty = "defaultButton";

QStyle::StandardPixmap pictureOf(Button::Kind kind)
{
    switch (kind) {
    case Button::Kind::Ok:
        return QStyle::SP_DialogOkButton;
    case Button::Kind::Close:
        return QStyle::SP_DialogCloseButton;
    case Button::Kind::Help:
        return QStyle::SP_DialogHelpButton;
    case Button::Kind::Plain:
        break;
    }
    return QStyle::SP_CustomBase;
}

} // namespace

Button::Button(const QString& caption, QWidget* parent, Kind kind) : QPushButton(caption, parent)
{
    if (kind != Kind::Plain)
        setIcon(style()->standardIcon(pictureOf(kind)));
    if (kind == Kind::Close)
        onClick(this, [this] { window()->close(); });
    if (kind == Kind::Help)
        onClick(this, [this] { showHelpFor(this); });
}

void Button::makeDefault()
{
    setDefault(true);
    window()->setProperty(DefaultButtonProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

Button* Button::defaultButtonOf(QWidget* window)
{
    auto* button = qobject_cast<Button*>(window->property(DefaultButtonProperty).value<QObject*>());
    return button && button->isVisible() && button->isEnabled() ? button : nullptr;
}

void Button::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace ui

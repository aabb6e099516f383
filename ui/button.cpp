// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/button.h"

#include "ui/dispatcher.h"
#include "ui/help.h"

#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPixmap>
#include <QVariant>

namespace ui {
namespace {

constexpr const char* DefaultButtonProperty = "defaultButton";

constexpr int PictureSize = 16;

// The pictures of the kinds, drawn here: the style's pictures are read from image files, which
// alone would cost the logon panel a tenth of its start-up.
void drawPicture(QPainter& painter, Button::Kind kind)
{
    painter.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case Button::Kind::Ok: // a green tick
        painter.setPen(QPen(QColor(0, 128, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF{{3, 8.5}, {6.5, 12}, {13, 4}});
        break;
    case Button::Kind::Close: // an open door
        painter.fillRect(QRectF(3, 1.5, 10, 13), Qt::black);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(160, 100, 40));
        painter.drawPolygon(QPolygonF{{3, 1.5}, {9, 3.5}, {9, 16}, {3, 14.5}});
        painter.setBrush(Qt::yellow);
        painter.drawEllipse(QPointF(7.5, 9), 1, 1);
        break;
    case Button::Kind::Help: // a question mark on a blue disc
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 160));
        painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(QRectF(5, 3, 6, 5.5), 180 * 16, -240 * 16);
        painter.drawLine(QPointF(8, 8.5), QPointF(8, 10));
        painter.drawPoint(QPointF(8, 12.8));
        break;
    case Button::Kind::Plain:
        break;
    }
}

QIcon pictureOf(Button::Kind kind)
{
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap picture(QSize(PictureSize, PictureSize) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawPicture(painter, kind);
    return QIcon(picture);
}

} // namespace

Button::Button(const QString& caption, QWidget* parent, Kind kind) : QPushButton(caption, parent)
{
    if (kind != Kind::Plain)
        setIcon(pictureOf(kind));
    if (kind == Kind::Close)
        onClick(this, [this] { window()->close(); });
    if (kind == Kind::Help)
        onClick(this, [this] { showHelpFor(this); });
}

void Button::makeDefault(QWidget* area)
{
    setDefault(true);
    area->setProperty(DefaultButtonProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

Button* Button::defaultButtonFor(const QWidget* edit)
{
    for (const QWidget* area = edit; area; area = area->parentWidget()) {
        const QVariant named = area->property(DefaultButtonProperty);
        if (!named.isValid())
            continue;
        auto* button = qobject_cast<Button*>(named.value<QObject*>());
        return button && button->isVisible() && button->isEnabled() && button->isDefault() ? button : nullptr;
    }
    return nullptr;
}

void Button::bindKey(const QKeySequence& key, const QString& hint)
{
    setShortcut(key);
    setToolTip(QStringLiteral("%1 (%2)").arg(hint, key.toString(QKeySequence::NativeText)));
}

bool Button::event(QEvent* event)
{
    // A bound key presses the button at once, where Qt would show it pressed for a moment and click
    // it later: by then the window may have changed page or locked, and the button be hidden.
    if (event->type() == QEvent::Shortcut) {
        const auto* key = static_cast<QShortcutEvent*>(event);
        if (!key->isAmbiguous() && !shortcut().isEmpty() && key->key() == shortcut()) {
            click();
            return true;
        }
    }
    return QPushButton::event(event);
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

#include "ui/placement.h"

#include "ui/memo.h"

#include <QLabel>

namespace ui {

QFont face(const QString& family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QLabel* placeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* control = named(new QLabel(text, parent), name);
    control->setGeometry(geometry);
    return control;
}

Button* placeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry, Button::Kind kind)
{
    auto* control = named(new Button(caption, parent, kind), name);
    control->setGeometry(geometry);
    return control;
}

Memo* placeMemo(QWidget* parent, const char* name, QRect geometry)
{
    auto* control = named(new Memo(parent), name);
    control->setGeometry(geometry);
    return control;
}

} // namespace ui

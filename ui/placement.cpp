#include "ui/placement.h"

#include "ui/memo.h"

#include <QFontMetrics>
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

void fitText(QLabel* label, int pixels)
{
    // Smaller than this, no text reads well; the text is then cut as it would have been anyway.
    constexpr int SmallestPixels = 8;
    const QRect area = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine);
    QFont font = label->font();
    font.setPixelSize(pixels);
    while (font.pixelSize() > SmallestPixels &&
           !area.contains(QFontMetrics(font).boundingRect(area, flags, label->text())))
        font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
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

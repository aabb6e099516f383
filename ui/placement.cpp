// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/placement.h"

#include "ui/memo.h"

#include <QFontMetrics>
#include <QLabel>

namespace ui {

QFont face(const QString& family, int pixels, bool bold)
{
    QFont font(family);
    // The size is set in pixels, not points, to match the pixel geometry the controls are placed
    // at.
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

int largestFittingSize(int pixels, const std::function<bool(int pixels)>& fits)
{
    // Smaller than this, no text reads well; a text that needs less is cut as it would be anyway.
    constexpr int SmallestPixels = 8;
    // The size steps down one pixel at a time. Starting from 12 with a text that first fits at 10,
    // fits sees 12, 11 and 10, and 10 is returned. A start of 8 or less is returned without
    // calling fits, and 8 is returned when nothing above it fits.
    while (pixels > SmallestPixels && !fits(pixels))
        --pixels;
    return pixels;
}

void fitText(QLabel* label, int pixels)
{
    const QRect area = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine);
    QFont font = label->font();
    font.setPixelSize(largestFittingSize(pixels, [&](int size) {
        font.setPixelSize(size);
        // Each trial measures the text inside the label's contents area, with its alignment and
        // wrapping. The size found is set again afterwards, because the last trial may have left
        // another size in font.
        return area.contains(QFontMetrics(font).boundingRect(area, flags, label->text()));
    }));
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

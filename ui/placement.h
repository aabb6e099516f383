// SPDX-License-Identifier: GPL-3.0-or-later
// Placing controls on a page: each is named (its objectName, the name the code and the tests
// find it by) and put at its place in pixels, as the window is laid out.
#pragma once

#include "ui/button.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace ui {

class Memo;

template <typename Control> Control* named(Control* control, const char* name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

// A font of a family at a size in pixels.
QFont face(const QString& family, int pixels, bool bold = false);

QLabel* placeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry);
// The largest size in pixels, from `pixels` down to the smallest that still reads, at which a face
// fits where it is to show; the smallest when none does. A face that the system puts in place of
// the one asked for may be wider or have taller lines than the one the window was laid out with.
int largestFittingSize(int pixels, const std::function<bool(int pixels)>& fits);
// Gives a label its face at the largest size, up to a size in pixels, at which its text fits the
// label, wrapped where the label wraps.
void fitText(QLabel* label, int pixels);
Button* placeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                    Button::Kind kind = Button::Kind::Plain);
Memo* placeMemo(QWidget* parent, const char* name, QRect geometry);

} // namespace ui

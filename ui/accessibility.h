// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QAccessibleInterface;
class QObject;
class QWidget;

namespace ui {

// An interface that tells nothing of its object: no name, no text, no place, no children, no
// parent. For a factory to hand out in place of a control kept from assistive technology.
QAccessibleInterface* makeSilentInterface(QObject* object);

// Whether a widget's interface lists one of its children.
using ChildFilter = std::function<bool(const QAccessibleInterface* widget, QAccessibleInterface* child)>;
// A plain widget's interface that lists only the children the filter keeps.
QAccessibleInterface* makeFilteredWidgetInterface(QWidget* widget, ChildFilter keep);

// Keeps a control that is never shown away from assistive technology: its parent, a plain
// widget, no longer lists it, and the control tells nothing of itself or its content to anyone
// who asks for it, nor announces its changes. Used for the scratch lists that hold deciphered
// data and the settings lines.
void hideFromAssistiveTechnology(QWidget* control);

} // namespace ui

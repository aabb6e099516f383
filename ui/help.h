// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace ui {

// Help context numbers: every control may carry one; 0 means none.
void setHelpContext(QWidget* control, int context);
int helpContext(const QWidget* control);

// The first non-zero help context found from a control outwards through the controls that
// contain it; 0 when none has one.
int findHelpContext(const QWidget* control);

// The application's help file, opened by the help button kind and the F1 key.
void setHelpFile(const QString& name);
QString helpFile();

// Opens the help file at the topic found from the control outwards; nothing when none is found.
void showHelpFor(const QWidget* control);

// Makes F1 (without Shift, Ctrl or Alt) in the window look up help from the focused control.
void installHelpKey(QWidget* window);

} // namespace ui

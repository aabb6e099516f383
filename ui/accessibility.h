#pragma once

class QWidget;

namespace ui {

// Keeps a control that is never shown away from assistive technology: its parent, a plain
// widget, no longer lists it, and the control tells nothing of itself or its content to anyone
// who asks for it, nor announces its changes. Used for the scratch lists that hold deciphered
// data and the settings lines.
void hideFromAssistiveTechnology(QWidget* control);

} // namespace ui

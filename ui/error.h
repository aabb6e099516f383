// SPDX-License-Identifier: GPL-3.0-or-later
// ui/ — the binding of Qt to the component kinds the window code relies on: memo, edit,
// buttons, tabbed notebook, calendar grid, hidden list, message and error boxes, help, and
// the one dispatcher through which every handler runs.
#pragma once

#include <QString>

#include <stdexcept>

namespace ui {

// The one exception type of the window code. A handler that fails throws it; the dispatcher
// shows its message in the error box and the program carries on.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
};

} // namespace ui

#pragma once

#include <functional>

class QAbstractButton;

namespace ui {

// Runs one event handler. An exception that escapes it ends the handler where it arose and is
// shown in the error box (its text followed by "."); the program then carries on. Returns
// whether the handler ran to its end.
bool runHandler(const std::function<void()>& handler) noexcept;

// Binds a button's click to a handler that runs through runHandler.
void onClick(QAbstractButton* button, std::function<void()> handler);

} // namespace ui

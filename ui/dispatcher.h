// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <QString>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QAbstractButton;

namespace ui {

// Runs one event handler. An exception that escapes it ends the handler where it arose and is
// shown in the error box (its text followed by "."); the program then carries on. Returns
// whether the handler ran to its end.
bool runHandler(const std::function<void()>& handler) noexcept;

// Runs a handler as runHandler does, but keeps its error box for later: returns the text the box
// is to show, or nothing when the handler ran to its end. For a step whose failure must not hold
// up what comes after it, such as the lock.
std::optional<QString> runHandlerKeepingError(const std::function<void()>& handler) noexcept;
// Shows the error box with a text runHandlerKeepingError returned.
void showError(const QString& text) noexcept;

// Binds a handler to a signal: every time the sender emits it, the handler runs through
// runHandler, for as long as the sender lives. A handler takes either nothing or the signal's
// arguments (an edit's key).
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectHandler(Sender* sender, Signal signal, Handler handler)
{
    if constexpr (std::is_invocable_v<Handler>)
        return QObject::connect(sender, signal, sender, [handler = std::move(handler)] { runHandler(handler); });
    else
        return QObject::connect(sender, signal, sender, [handler = std::move(handler)](const auto&... arguments) {
            runHandler([&] { handler(arguments...); });
        });
}

// Binds a button's click to a handler, as connectHandler does.
void onClick(QAbstractButton* button, std::function<void()> handler);

} // namespace ui

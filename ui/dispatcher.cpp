// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dispatcher.h"

#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QString>

#include <exception>

namespace ui {

std::optional<QString> runHandlerKeepingError(const std::function<void()>& handler) noexcept
{
    try {
        if (handler)
            handler();
        return std::nullopt;
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what()) + QLatin1Char('.');
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

void showError(const QString& text) noexcept
{
    try {
        dialogs().error(text);
    } catch (...) {
    }
}

bool runHandler(const std::function<void()>& handler) noexcept
{
    // The box is shown once the handler has unwound, so that a handler run from the box's own
    // event loop cannot meet a half-unwound exception.
    const std::optional<QString> failure = runHandlerKeepingError(handler);
    if (failure)
        showError(*failure);
    return !failure;
}

void onClick(QAbstractButton* button, std::function<void()> handler)
{
    connectHandler(button, &QAbstractButton::clicked, std::move(handler));
}

} // namespace ui

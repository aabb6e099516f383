#include "ui/dispatcher.h"

#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QString>

#include <exception>

namespace ui {

bool runHandler(const std::function<void()>& handler) noexcept
{
    QString failure;
    try {
        if (handler)
            handler();
        return true;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    // The box is shown outside the catch block so that a handler run from the box's own event
    // loop cannot meet a half-unwound exception.
    try {
        dialogs().error(failure + QLatin1Char('.'));
    } catch (...) {
    }
    return false;
}

void onClick(QAbstractButton* button, std::function<void()> handler)
{
    connectHandler(button, &QAbstractButton::clicked, std::move(handler));
}

} // namespace ui

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help.h"

#include "ui/dialogs.h"
#include "ui/dispatcher.h"

#include <QApplication>
#include <QShortcut>
#include <QVariant>
#include <QWidget>

namespace ui {
namespace {

// The dynamic property under which each control keeps its number; a control that was never given
// one reads back an invalid QVariant, whose toInt() is 0, so it counts as having none.
constexpr const char* HelpContextProperty = "helpContext";
QString applicationHelpFile;

} // namespace

void setHelpContext(QWidget* control, int context)
{
    control->setProperty(HelpContextProperty, context);
}

int helpContext(const QWidget* control)
{
    return control->property(HelpContextProperty).toInt();
}

int findHelpContext(const QWidget* control)
{
    // Walks outward through parent widgets until there are none left; a button with no context
    // inside a page with context 12 gives 12.
    for (; control; control = control->parentWidget()) {
        if (const int context = helpContext(control))
            return context;
    }
    return 0;
}

void setHelpFile(const QString& name)
{
    applicationHelpFile = name;
}

QString helpFile()
{
    return applicationHelpFile;
}

void showHelpFor(const QWidget* control)
{
    if (const int topic = findHelpContext(control))
        dialogs().help(applicationHelpFile, topic);
}

void installHelpKey(QWidget* window)
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    key->setContext(Qt::WindowShortcut);
    connectHandler(key, &QShortcut::activated, [window] {
        QWidget* focused = QApplication::focusWidget();
        // The focused control is used only when it lies inside this window; otherwise the search
        // starts at the window itself, so F1 never takes its topic from another window's focus.
        showHelpFor(focused && window->isAncestorOf(focused) ? focused : window);
    });
}

} // namespace ui

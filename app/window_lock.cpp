// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_lock.h"

#include "app/main_window.h"
#include "options/option_modes.h"
#include "store/data_directory.h"
#include "ui/accessibility.h"
#include "ui/find_dialog.h"
#include "ui/memo.h"
#include "ui/notebook.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <array>

namespace quillbox::app {
namespace {

constexpr const char* SealedProperty = "sealedWhileLocked";

// What a locked window keeps from assistive technology: the notebook, the tab names' list that
// lies over the Options page outside it while they are edited, and the find dialog with its text.
std::array<QWidget*, 3> sealedWidgets(const TForm1& window)
{
    return {window.TabbedNotebook1, window.TabsMemo, window.FindDialog1};
}

bool isSealedWidget(const QObject* object)
{
    return object->property(SealedProperty).toBool();
}

bool isInsideSealedWidget(const QObject* object)
{
    for (; object; object = object->parent()) {
        if (isSealedWidget(object))
            return true;
    }
    return false;
}

QAccessibleInterface* factory(const QString&, QObject* object)
{
    // A sealed widget and every control in it tell nothing, so that not even an object path learnt
    // before the lock leads back to the data.
    if (isInsideSealedWidget(object))
        return ui::makeSilentInterface(object);
    // The main window lists only the children that name it as their parent: a control kept away
    // from assistive technology, sealed here or never shown at all, is not listed either.
    if (auto* window = qobject_cast<TForm1*>(object))
        return ui::makeFilteredWidgetInterface(
            window,
            [](const QAccessibleInterface* widget, QAccessibleInterface* child) { return child->parent() == widget; });
    return nullptr;
}

// Installed before any window is made, so that a window has the same interface from its start
// to its end: a screen reader that holds it keeps it across locks.
const bool factoryInstalled = [] {
    QAccessible::installFactory(&factory);
    return true;
}();

// Asked before every factory installed later, the notebook's among them.
void putFactoryFirst()
{
    QAccessible::removeFactory(&factory);
    QAccessible::installFactory(&factory);
}

// Drops the interface made for an object, so that the next one comes from the factories and an
// object path that named the old one leads nowhere.
void forgetInterface(QObject* object)
{
    if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

void forgetInterfaces(QWidget* widget)
{
    for (QWidget* control : widget->findChildren<QWidget*>())
        forgetInterface(control);
    forgetInterface(widget);
}

// Tells a screen reader that a widget left the tree or came back, so that it drops or reads it.
void announce(QWidget* widget, QAccessible::Event change)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(widget, change);
    QAccessible::updateAccessibility(&event);
}

// A selection left in the window would stay on offer to other programs (the X selection) while
// the window is locked.
void dropSelections(TForm1& window)
{
    for (QPlainTextEdit* text : window.findChildren<QPlainTextEdit*>()) {
        QTextCursor cursor = text->textCursor();
        cursor.clearSelection();
        text->setTextCursor(cursor);
    }
    for (QLineEdit* edit : window.findChildren<QLineEdit*>())
        edit->deselect();
}

// Only what this program put there is taken back: the platform tells whose it is. Text the user
// copied from another program is theirs and stays.
void withdrawOurText()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->ownsClipboard())
        clipboard->clear(QClipboard::Clipboard);
    if (clipboard->ownsSelection())
        clipboard->clear(QClipboard::Selection);
}

// A password typed into a mode of the Options page is not kept for the next logon, whoever makes
// it. In a protected directory the find text goes too: it is what the user looked for in the
// pages. An unprotected one keeps it, as it keeps its pages.
void forgetTypedSecrets(TForm1& window)
{
    quillbox::options::forgetTypedPasswords(window);
    if (window.Directory->isProtected())
        window.FindDialog1->setFindText(QString());
}

} // namespace

bool closeDialogs(TForm1& window)
{
    bool closed = false;
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        closed = true;
        if (QApplication::activePopupWidget() == popup)
            break;
    }
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        closed = true;
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    if (window.FindDialog1 && window.FindDialog1->isVisible()) {
        window.FindDialog1->reject();
        closed = true;
    }
    return closed;
}

void sealWindow(TForm1& window)
{
    // The focus leaves what is sealed before it is hidden or disabled, so that Qt does not pass it
    // on to whatever control comes next; the logon panel takes it once it is up.
    if (QWidget* focused = window.focusWidget(); focused && !window.Panel1->isAncestorOf(focused))
        focused->clearFocus();
    dropSelections(window);
    withdrawOurText();
    forgetTypedSecrets(window);
    // Locked means locked: no key reaches the pages behind the panel until the next logon. The
    // tab names' list keeps whether it is shown, which belongs to the Options page's open mode.
    window.TabbedNotebook1->setEnabled(false);
    window.TabbedNotebook1->hide();
    window.TabsMemo->setEnabled(false);

    putFactoryFirst();
    for (QWidget* sealed : sealedWidgets(window)) {
        if (isSealedWidget(sealed))
            continue;
        announce(sealed, QAccessible::ObjectDestroyed);
        sealed->setProperty(SealedProperty, true);
        forgetInterfaces(sealed);
    }
}

void unsealWindow(TForm1& window)
{
    for (QWidget* sealed : sealedWidgets(window)) {
        if (!isSealedWidget(sealed))
            continue;
        sealed->setProperty(SealedProperty, QVariant());
        forgetInterfaces(sealed);
        announce(sealed, QAccessible::ObjectCreated);
    }
    window.TabsMemo->setEnabled(true);
    window.TabbedNotebook1->setEnabled(true);
    window.TabbedNotebook1->show();
}

} // namespace quillbox::app

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

namespace ui {

// A push button of one of the framework's kinds. An OK button shows the OK picture and can be
// the window's default button; a close button closes its window; a help button opens the help
// file at the help context found from itself outwards. None of these needs a handler.
// Enter or Return on a focused button presses it, whatever its kind.
class Button : public QPushButton
{
    Q_OBJECT

public:
    enum class Kind { Plain, Ok, Close, Help };

    explicit Button(const QString& caption, QWidget* parent = nullptr, Kind kind = Kind::Plain);

    // Makes this the default button of an area, a window or a part of one: Enter in an edit inside
    // the area presses it while it is showing, enabled and still default. An edit inside two such
    // areas belongs to the nearer one.
    void makeDefault(QWidget* area);
    // The button Enter in this edit presses, if any.
    static Button* defaultButtonFor(const QWidget* edit);

    // Binds a key that presses the button from anywhere in its window while the button is showing
    // and enabled, and gives the button its hint, which names the key.
    void bindKey(const QKeySequence& key, const QString& hint);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace ui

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

    // Makes this the window's default button: Enter in an edit of the window presses it while it
    // is showing and enabled.
    void makeDefault();
    static Button* defaultButtonOf(QWidget* window);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace ui

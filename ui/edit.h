// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

namespace ui {

// A one-line edit that reports each typed character with keyPressed() before handling it (Enter
// as the carriage return, character 13). After an Enter that the edit itself does not use, the
// default button of the edit's area is pressed, as in a dialog (Button::makeDefault).
class Edit : public QLineEdit
{
    Q_OBJECT

public:
    explicit Edit(QWidget* parent = nullptr);

    // Every typed character is shown as "*".
    void setPasswordMask();
    // The edit takes no character that would make its text longer than maxBytes bytes of UTF-8.
    void setMaxBytes(int maxBytes);

signals:
    void keyPressed(QChar key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace ui

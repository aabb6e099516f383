// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QObject>

namespace ui {

// The modal font dialog as a component of the window: it holds a font, offers it when run, and
// keeps the face, style and size of the one the user confirms; underline and strike-out are
// never taken.
class FontDialog : public QObject
{
    Q_OBJECT

public:
    explicit FontDialog(QObject* parent = nullptr) : QObject(parent) {}

    QFont font() const { return font_; }
    void setFont(const QFont& font) { font_ = font; }
    // Runs the dialog seeded with font(); returns whether the user confirmed a font.
    bool execute();

private:
    QFont font_;
};

// A font as the system draws it: the face it resolved to (a substitute face under its own name),
// its style and point size, without effects. A font dialog can select only a face the system
// lists, and two fonts that resolve alike look alike.
QFont resolvedFont(const QFont& font);

} // namespace ui

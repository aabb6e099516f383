// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QFontDialog;
class QMessageBox;
class QWidget;

namespace ui {

struct PageVersion;

// Everything modal or outside the main window that a handler opens goes through here, so that
// tests can put a recorder in its place.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // The plain message box: one OK button, no icon, captioned with the program file's name.
    virtual void message(const QString& text) = 0;
    // The error box: titled with the application title, stop icon, OK; text as given.
    virtual void error(const QString& text) = 0;
    // A question with the buttons Yes and No, titled with the application title; No is the
    // default answer. Returns whether the user answered Yes.
    virtual bool question(const QString& text) = 0;
    // Opens the help file at a topic number.
    virtual void help(const QString& helpFile, int topic) = 0;
    // The modal font dialog, seeded with a font: the font chosen, or nothing when cancelled.
    virtual std::optional<QFont> chooseFont(const QFont& seed) = 0;
    // The modal history dialog of a page (ui/history_dialog.h): the index of the version to
    // restore, or nothing when closed without one.
    virtual std::optional<std::size_t> chooseVersion(const QString& pageCaption,
                                                     const std::vector<PageVersion>& versions) = 0;
};

// The dialogs in force; the real boxes unless a test installed others.
Dialogs& dialogs();

// Puts other dialogs in force for as long as it lives.
class ScopedDialogs
{
public:
    explicit ScopedDialogs(Dialogs& replacement);
    ~ScopedDialogs();
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

private:
    Dialogs* previous_;
};

// The boxes as the real dialogs show them, built but not run.
std::unique_ptr<QMessageBox> makeMessageBox(const QString& text, QWidget* parent = nullptr);
std::unique_ptr<QMessageBox> makeErrorBox(const QString& text, QWidget* parent = nullptr);
std::unique_ptr<QMessageBox> makeQuestionBox(const QString& text, QWidget* parent = nullptr);
// The font dialog as the real dialogs show it, built but not run: open on the seed, offering
// face, style and size but no effects.
std::unique_ptr<QFontDialog> makeFontDialog(const QFont& seed, QWidget* parent = nullptr);

} // namespace ui

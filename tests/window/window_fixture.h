// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/main_window.h"
#include "ui/dialogs.h"
#include "ui/history_dialog.h"

#include <QAccessible>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Lets failed expectations show texts as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// The bytes of a data file holding these plain lines, enciphered.
QByteArray dataFile(const std::vector<std::string>& plain);

// What assistive technology is given for an object.
inline QAccessibleInterface* accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// Every text an interface tells: name, description, value, help and its text content.
inline QString everythingTold(QAccessibleInterface* iface)
{
    QString told;
    for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
        told += iface->text(kind) + '\n';
    if (QAccessibleTextInterface* text = iface->textInterface())
        told += text->text(0, text->characterCount());
    return told;
}

// The captions of the nine text pages' tabs, in page order.
QStringList textPageCaptions(const TForm1& window);

// Stands in for every box and the help viewer, and records what they were asked to show.
class RecordingDialogs : public ui::Dialogs
{
public:
    void message(const QString& text) override { messages.push_back(text); }
    void error(const QString& text) override { errors.push_back(text); }
    bool question(const QString& text) override
    {
        questions.push_back(text);
        return nextAnswer;
    }
    void help(const QString& file, int topic) override
    {
        helpFiles.push_back(file);
        helpTopics.push_back(topic);
    }

    std::optional<QFont> chooseFont(const QFont& seed) override
    {
        fontSeeds.push_back(seed);
        return nextFont;
    }
    std::optional<std::size_t> chooseVersion(const QString& pageCaption,
                                             const std::vector<ui::PageVersion>& versions) override
    {
        historyCaptions.push_back(pageCaption);
        historyShown = versions;
        return nextVersion;
    }

    std::vector<QString> messages;
    std::vector<QString> errors;
    std::vector<QString> questions;
    bool nextAnswer = false; // what a question is answered: Yes when true
    std::vector<QString> helpFiles;
    std::vector<int> helpTopics;
    std::vector<QFont> fontSeeds;
    std::optional<QFont> nextFont; // what the font dialog answers; nothing: cancelled
    std::vector<QString> historyCaptions;
    std::vector<ui::PageVersion> historyShown; // what the history dialog last listed
    std::optional<std::size_t> nextVersion;    // what the history dialog answers; nothing: closed
};

// Each test runs in a fresh temporary directory, the program's current directory, with the
// boxes recorded instead of shown.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory_.isValid());
        previousDirectory_ = QDir::currentPath();
        QDir::setCurrent(directory_.path());
    }

    void TearDown() override
    {
        form.reset();
        QDir::setCurrent(previousDirectory_);
    }

    // Builds and shows the main window, as the program does at start-up.
    TForm1& start()
    {
        form = std::make_unique<TForm1>();
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        EXPECT_TRUE(QTest::qWaitFor([this] { return form->startUpComplete(); }));
        return *form;
    }

    void logOn(const QString& password = QStringLiteral("marmalade"));
    // Starts the window and logs on with the default password.
    TForm1& startAndLogOn()
    {
        start();
        logOn();
        return *form;
    }
    // Clicks the tab of a page, as the user does.
    void clickTab(int page);
    // Presses F1 where the focus is and returns the topic opened, or 0.
    int pressF1();
    QByteArray fileBytes(const QString& name) const;
    void writeFile(const QString& name, const QByteArray& bytes) const;

    QString path(const QString& name) const { return directory_.filePath(name); }

    RecordingDialogs dialogs;
    ui::ScopedDialogs scopedDialogs{dialogs};
    std::unique_ptr<TForm1> form;

private:
    QTemporaryDir directory_;
    QString previousDirectory_;
};

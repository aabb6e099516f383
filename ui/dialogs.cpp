#include "ui/dialogs.h"

#include "ui/help_window.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>

namespace ui {
namespace {

class WidgetDialogs final : public Dialogs
{
public:
    void message(const QString& text) override { makeMessageBox(text, QApplication::activeWindow())->exec(); }
    void error(const QString& text) override { makeErrorBox(text, QApplication::activeWindow())->exec(); }
    bool question(const QString& text) override
    {
        return makeQuestionBox(text, QApplication::activeWindow())->exec() == QMessageBox::Yes;
    }
    void help(const QString& helpFile, int topic) override
    {
        HelpWindow::showTopic(helpFile, topic, QApplication::activeWindow());
    }
    std::optional<QFont> chooseFont(const QFont& seed) override
    {
        bool chosen = false;
        const QFont font = QFontDialog::getFont(&chosen, seed, QApplication::activeWindow());
        return chosen ? std::optional<QFont>(font) : std::nullopt;
    }
};

WidgetDialogs realDialogs;
Dialogs* current = &realDialogs;

} // namespace

Dialogs& dialogs()
{
    return *current;
}

ScopedDialogs::ScopedDialogs(Dialogs& replacement) : previous_(current)
{
    current = &replacement;
}

ScopedDialogs::~ScopedDialogs()
{
    current = previous_;
}

std::unique_ptr<QMessageBox> makeMessageBox(const QString& text, QWidget* parent)
{
    return std::make_unique<QMessageBox>(QMessageBox::NoIcon,
                                         QFileInfo(QCoreApplication::applicationFilePath()).fileName(), text,
                                         QMessageBox::Ok, parent);
}

std::unique_ptr<QMessageBox> makeErrorBox(const QString& text, QWidget* parent)
{
    return std::make_unique<QMessageBox>(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text,
                                         QMessageBox::Ok, parent);
}

std::unique_ptr<QMessageBox> makeQuestionBox(const QString& text, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), text,
                                             QMessageBox::Yes | QMessageBox::No, parent);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box;
}

} // namespace ui

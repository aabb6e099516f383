// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs.h"

#include "ui/help_window.h"
#include "ui/history_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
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
        const auto dialog = makeFontDialog(seed, QApplication::activeWindow());
        return dialog->exec() == QDialog::Accepted ? std::optional<QFont>(dialog->selectedFont()) : std::nullopt;
    }
    std::optional<std::size_t> chooseVersion(const QString& pageCaption,
                                             const std::vector<PageVersion>& versions) override
    {
        // Gone with its texts as soon as it closes, by a button or by the lock.
        HistoryDialog dialog(pageCaption, versions, QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted ? dialog.chosen() : std::nullopt;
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

std::unique_ptr<QFontDialog> makeFontDialog(const QFont& seed, QWidget* parent)
{
    auto dialog = std::make_unique<QFontDialog>(parent);
    // A desktop's own font chooser would bring effects back, which Qt cannot reach to hide.
    dialog->setOption(QFontDialog::DontUseNativeDialog);
    dialog->setCurrentFont(seed);
    // The window's fonts carry no underline or strike-out, and Qt 6.4 has no option to leave the
    // dialog's Effects out: its check boxes, the only ones in the dialog, go with their group,
    // unchecked and disabled so that no mnemonic reaches them either. The group keeps its room,
    // which the sample beside it needs to show any text.
    for (QCheckBox* effect : dialog->findChildren<QCheckBox*>()) {
        effect->setChecked(false);
        effect->setEnabled(false);
        effect->hide();
        if (auto* group = qobject_cast<QGroupBox*>(effect->parentWidget())) {
            QSizePolicy keepsRoom = group->sizePolicy();
            keepsRoom.setRetainSizeWhenHidden(true);
            group->setSizePolicy(keepsRoom);
            group->hide();
        }
    }
    return dialog;
}

} // namespace ui

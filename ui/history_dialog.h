// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace ui {

// An earlier version of a page, as the history dialog shows it.
struct PageVersion
{
    QDateTime keptAt;
    QStringList lines;
    std::optional<QString> unreadable; // why the version cannot be read; it then has no lines
};

// The modal dialog of a page's earlier versions: the list in the order given (newest first), each
// by the local date and time it was kept, in the regional settings, and its number of lines; the
// selected version's text beside it, read-only; Restore (the default button, so Enter takes it
// too) takes the selected version, Close and Escape take none. The Tab key goes from the list to
// the text, Restore and Close.
class HistoryDialog : public QDialog
{
    Q_OBJECT

public:
    HistoryDialog(const QString& pageCaption, std::vector<PageVersion> versions, QWidget* parent = nullptr);

    // The version Restore took; nothing until then.
    std::optional<std::size_t> chosen() const { return chosen_; }
    // How the list names a version.
    static QString entryText(const PageVersion& version);

private:
    void showVersion(int row);

    std::vector<PageVersion> versions_;
    std::optional<std::size_t> chosen_;
    QListWidget* list_;
    QPlainTextEdit* text_;
    QPushButton* restore_;
};

} // namespace ui

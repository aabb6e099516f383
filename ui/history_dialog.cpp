// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/history_dialog.h"

#include "ui/regional_settings.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <utility>

namespace ui {
namespace {

// The date and time in the regional settings, to the second, so that saves a minute apart stay
// apart. The long time format is the one that always has seconds; it ends or starts with the time
// zone, which every version shares and is left out.
QString localMoment(const QDateTime& moment)
{
    const QLocale locale = regionalSettings();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Strips the time-zone token "t" together with the whitespace that joins it, at either end; a
    // long format such as "h:mm:ss AP t" becomes "h:mm:ss AP".
    static const QRegularExpression zone(QStringLiteral("^t\\s+|\\s+t$"));
    timeFormat.remove(zone);
    // Converting first makes the date and the time parts of the same local moment, so a save just
    // after midnight UTC gets the local date.
    const QDateTime local = moment.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(local.time(), timeFormat);
}

} // namespace

QString HistoryDialog::entryText(const PageVersion& version)
{
    QString count;
    // An unreadable version has no lines to count, so its reason stands in place of a count.
    if (version.unreadable)
        count = tr("cannot be read");
    else if (version.lines.size() == 1)
        count = tr("1 line");
    else
        count = tr("%1 lines").arg(version.lines.size());
    // The entry reads as the short date, the time to the second, then the count, such as a date
    // and time followed by ", 3 lines".
    return localMoment(version.keptAt) + QStringLiteral(", ") + count;
}

HistoryDialog::HistoryDialog(const QString& pageCaption, std::vector<PageVersion> versions, QWidget* parent)
    : QDialog(parent), versions_(std::move(versions)), list_(new QListWidget(this)), text_(new QPlainTextEdit(this)),
      restore_(nullptr)
{
    setWindowTitle(tr("Earlier versions of %1").arg(pageCaption));
    setModal(true);

    // Rows match versions_ one to one, so a row number indexes versions_ directly; both
    // showVersion and the Restore handler rely on this.
    for (const PageVersion& version : versions_)
        list_->addItem(entryText(version));
    list_->setAccessibleName(tr("Versions"));
    // Read-only, but the keyboard moves through it and selects, as a screen reader needs; Tab
    // goes on to the buttons.
    text_->setReadOnly(true);
    // Leaving out the editable flag keeps the text read-only while the keyboard can still place a
    // cursor and select.
    text_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    text_->setTabChangesFocus(true);
    // Without wrapping, each line on screen is one stored line of the version.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setAccessibleName(tr("Text of the selected version"));

    auto* buttons = new QDialogButtonBox(this);
    restore_ = buttons->addButton(tr("&Restore"), QDialogButtonBox::AcceptRole);
    restore_->setDefault(true);
    restore_->setToolTip(tr("Put this text into the page, as an edit that Undo takes back"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    // Close has the reject role, so it and Escape end the dialog without setting chosen_.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(restore_, &QPushButton::clicked, this, [this] {
        // showVersion enables Restore only for a valid row holding a readable version, so the row
        // taken here is an index into versions_.
        chosen_ = static_cast<std::size_t>(list_->currentRow());
        accept();
    });
    connect(list_, &QListWidget::currentRowChanged, this, &HistoryDialog::showVersion);

    auto* layout = new QGridLayout(this);
    auto* listLabel = new QLabel(tr("&Versions:"), this);
    listLabel->setBuddy(list_);
    auto* textLabel = new QLabel(tr("&Text:"), this);
    textLabel->setBuddy(text_);
    layout->addWidget(listLabel, 0, 0);
    layout->addWidget(textLabel, 0, 1);
    layout->addWidget(list_, 1, 0);
    layout->addWidget(text_, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    // The list takes two parts of the extra width and the text three.
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 3);
    setTabOrder(list_, text_);
    setTabOrder(text_, restore_);
    setTabOrder(restore_, close);
    resize(560, 320);

    list_->setCurrentRow(0);
    // setCurrentRow emits nothing when it cannot select a row, as with an empty list; this call
    // then clears the text and disables Restore.
    showVersion(list_->currentRow());
    list_->setFocus(Qt::OtherFocusReason);
}

void HistoryDialog::showVersion(int row)
{
    // A row of -1 (no current row) or one past versions_ gives no version.
    const bool valid = row >= 0 && static_cast<std::size_t>(row) < versions_.size();
    const PageVersion* version = valid ? &versions_[static_cast<std::size_t>(row)] : nullptr;
    if (!version)
        text_->clear();
    else if (version->unreadable)
        text_->setPlainText(*version->unreadable);
    else
        text_->setPlainText(version->lines.join(QLatin1Char('\n')));
    restore_->setEnabled(version && !version->unreadable);
}

} // namespace ui

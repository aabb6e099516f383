// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/find_dialog.h"

#include "ui/conversions.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QValidator>

#include <array>

namespace ui {
namespace {

// Keeps a text within a number of bytes of UTF-8. Text that would go beyond is cut where it was
// typed or pasted, before the cursor, so that what stood after the cursor stays; a character is
// never split.
class ByteLimit final : public QValidator
{
    Q_OBJECT

public:
    ByteLimit(std::size_t maxBytes, QObject* parent) : QValidator(parent), maxBytes_(maxBytes) {}

    State validate(QString& input, int& position) const override
    {
        const std::size_t total = static_cast<std::size_t>(input.toUtf8().size());
        if (total <= maxBytes_)
            return Acceptable;
        const QString after = input.mid(position);
        const std::size_t afterBytes = static_cast<std::size_t>(after.toUtf8().size());
        const QString before = cutToBytes(input.left(position), maxBytes_ - qMin(afterBytes, maxBytes_));
        input = cutToBytes(before + after, maxBytes_);
        position = static_cast<int>(qMin(before.size(), input.size()));
        return Acceptable;
    }

private:
    std::size_t maxBytes_;
};

// Space between the owner's frame and the dialog's, so that the two read as two windows.
constexpr int Gap = 8;

// What the window manager's frame adds around a window's client area on each side.
QMargins frameMargins(const QWidget& window)
{
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

} // namespace

QPoint besideWindow(const QRect& owner, const QSize& size, const QRect& screen)
{
    // Edges as one past the last pixel, so that the sums below need no correction.
    const int screenRight = screen.x() + screen.width();
    const int screenBottom = screen.y() + screen.height();
    const int topAligned = qBound(screen.y(), owner.y(), screenBottom - size.height());
    const int leftAligned = qBound(screen.x(), owner.x(), screenRight - size.width());
    const QPoint right(owner.x() + owner.width() + Gap, topAligned);
    const std::array<QPoint, 4> candidates{
        right,
        QPoint(leftAligned, owner.y() + owner.height() + Gap),
        QPoint(owner.x() - Gap - size.width(), topAligned),
        QPoint(leftAligned, owner.y() - Gap - size.height()),
    };
    for (const QPoint& place : candidates)
        if (screen.contains(QRect(place, size)))
            return place;
    return {qBound(screen.x(), right.x(), screenRight - size.width()), topAligned};
}

FindDialog::FindDialog(QWidget* parent)
    : QDialog(parent), text_(new QLineEdit(this)), matchCase_(new QCheckBox(tr("&Match case"), this)),
      allPages_(new QCheckBox(tr("&All pages"), this))
{
    setWindowTitle(tr("Find"));
    setModal(false);
    text_->setValidator(new ByteLimit(MaxFindBytes, text_));
    // Ticked: upper and lower case differ unless the user says otherwise.
    matchCase_->setChecked(true);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    QPushButton* findButton = buttons->addButton(tr("&Find Next"), QDialogButtonBox::ActionRole);
    findButton->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(findButton, &QPushButton::clicked, this, &FindDialog::findNext);

    auto* layout = new QGridLayout(this);
    auto* label = new QLabel(tr("Fi&nd what:"), this);
    label->setBuddy(text_);
    layout->addWidget(label, 0, 0);
    layout->addWidget(text_, 0, 1);
    layout->addWidget(matchCase_, 1, 1);
    layout->addWidget(allPages_, 2, 1);
    layout->addWidget(buttons, 0, 2, 3, 1);
    layout->setRowStretch(3, 1);
    // The Tab key goes as the eye reads: the text, what qualifies it, then the buttons.
    setTabOrder(text_, matchCase_);
    setTabOrder(matchCase_, allPages_);
    setTabOrder(allPages_, findButton);
}

QString FindDialog::findText() const
{
    return text_->text();
}

void FindDialog::setFindText(const QString& text)
{
    text_->setText(text);
}

bool FindDialog::matchCase() const
{
    return matchCase_->isChecked();
}

void FindDialog::setMatchCase(bool on)
{
    matchCase_->setChecked(on);
}

bool FindDialog::allPages() const
{
    return allPages_->isChecked();
}

void FindDialog::setAllPages(bool on)
{
    allPages_->setChecked(on);
}

void FindDialog::execute()
{
    // A dialog over the page would hide the very lines it selects. An open dialog stays where the
    // user has put it.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!isVisible() && owner && owner->screen()) {
        adjustSize();
        // Before it was ever shown the dialog's frame is unknown: the owner's is the best guess,
        // as the same window manager draws both.
        QMargins frame = frameMargins(*this);
        if (frame.isNull())
            frame = frameMargins(*owner);
        move(besideWindow(owner->frameGeometry(), size().grownBy(frame), owner->screen()->availableGeometry()));
    }
    show();
    raise();
    activateWindow();
}

} // namespace ui

#include "find_dialog.moc"

#include "ui/notebook.h"

#include "ui/dispatcher.h"
#include "ui/help.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyleOptionFocusRect>

namespace ui {

Notebook::Notebook(QWidget* parent) : QWidget(parent), pages_(new QStackedWidget(this))
{
    setFocusPolicy(Qt::StrongFocus);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { noteFocusChange(now); });
}

QWidget* Notebook::addPage(const QString& caption)
{
    auto* page = new QWidget;
    pages_->addWidget(page);
    captions_.append(caption);
    accessKeys_.push_back(nullptr);
    bindAccessKey(count() - 1);
    layoutPages();
    update();
    return page;
}

int Notebook::count() const
{
    return pages_->count();
}

QWidget* Notebook::page(int index) const
{
    return pages_->widget(index);
}

int Notebook::pageIndex() const
{
    return pages_->currentIndex();
}

void Notebook::setPageIndex(int index)
{
    pages_->setCurrentIndex(index);
    update();
}

QString Notebook::pageCaption(int index) const
{
    return captions_.value(index);
}

void Notebook::setPageCaption(int index, const QString& caption)
{
    if (index < 0 || index >= captions_.size())
        return;
    captions_[index] = caption;
    bindAccessKey(index);
    update();
}

void Notebook::bindAccessKey(int index)
{
    delete accessKeys_[index];
    accessKeys_[index] = nullptr;
    const QKeySequence key = QKeySequence::mnemonic(captions_[index]);
    if (key.isEmpty())
        return;
    accessKeys_[index] = new QShortcut(key, this, [this, index] { requestPage(index); });
    accessKeys_[index]->setContext(Qt::WindowShortcut);
}

void Notebook::setHelpContext(int context)
{
    ui::setHelpContext(this, context);
}

int Notebook::helpContext() const
{
    return ui::helpContext(this);
}

void Notebook::requestPage(int index)
{
    if (index < 0 || index >= count())
        return;
    if (index != pageIndex()) {
        bool allowChange = true;
        if (!runHandler([&] {
                if (onChange)
                    onChange(index, allowChange);
            }) ||
            !allowChange)
            return;
        setPageIndex(index);
    }
    runHandler(onClick);
}

int Notebook::rowCount() const
{
    return (count() + TabsPerRow - 1) / TabsPerRow;
}

int Notebook::rowHeight() const
{
    return fontMetrics().height() + 4;
}

QRect Notebook::tabRect(int index) const
{
    const int tabWidth = width() / TabsPerRow;
    return {(index % TabsPerRow) * tabWidth, (index / TabsPerRow) * rowHeight(), tabWidth, rowHeight()};
}

void Notebook::layoutPages()
{
    const int top = rowCount() * rowHeight();
    pages_->setGeometry(1, top + 1, width() - 2, height() - top - 2);
}

void Notebook::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    const int top = rowCount() * rowHeight();
    painter.fillRect(rect(), colours.window());
    painter.setPen(colours.color(QPalette::Dark));
    painter.drawRect(0, top, width() - 1, height() - top - 1);
    for (int i = 0; i < captions_.size(); ++i) {
        const QRect tab = tabRect(i).adjusted(1, 1, -1, 0);
        const bool current = i == pageIndex();
        painter.fillRect(tab, current ? colours.base() : colours.button());
        painter.setPen(colours.color(QPalette::Dark));
        painter.drawRect(tab.adjusted(0, 0, -1, -1));
        painter.setPen(colours.color(QPalette::ButtonText));
        painter.drawText(tab, Qt::AlignCenter | Qt::TextShowMnemonic, captions_[i]);
        if (current && hasFocus()) {
            QStyleOptionFocusRect focusRect;
            focusRect.initFrom(this);
            focusRect.rect = tab.adjusted(2, 2, -3, -3);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focusRect, &painter, this);
        }
    }
}

void Notebook::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < count(); ++i) {
        if (tabRect(i).contains(event->position().toPoint())) {
            // Guard against a handler that deletes the window behind us.
            QPointer<Notebook> self(this);
            setFocus(Qt::MouseFocusReason);
            if (self)
                requestPage(i);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void Notebook::keyPressEvent(QKeyEvent* event)
{
    // Arrow keys select pages only while the notebook itself has the focus. A key that a
    // control on a page leaves unused (Up in a one-line edit) travels here too, and is no page
    // request.
    if (!hasFocus()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int pages = count();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        requestPage((pageIndex() + pages - 1) % pages);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        requestPage((pageIndex() + 1) % pages);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void Notebook::resizeEvent(QResizeEvent*)
{
    layoutPages();
}

void Notebook::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void Notebook::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

bool Notebook::contains(const QWidget* widget) const
{
    return widget && (widget == this || isAncestorOf(widget));
}

void Notebook::noteFocusChange(QWidget* now)
{
    // Focus that leaves for another window (a message box, the help window) and comes back is
    // no entry: only moves between controls of this window count.
    if (!now || now->window() != window())
        return;
    const bool wasInside = contains(lastFocusInWindow_);
    lastFocusInWindow_ = now;
    if (!wasInside && contains(now))
        runHandler(onEnter);
}

} // namespace ui

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/notebook.h"

#include "ui/dispatcher.h"
#include "ui/help.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyleOptionFocusRect>
#include <QToolTip>

#include <map>
#include <memory>
#include <utility>

namespace ui {
namespace {

// A caption as it reads: "&&" is one "&", any other "&" only marks the access key.
QString readableCaption(const QString& caption)
{
    // Each "&" with a character after it is dropped and that character kept as it is: "&Notes"
    // reads "Notes" and "A&&B" reads "A&B". A "&" at the very end has nothing to mark, so it
    // stays.
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

// One page's tab, as assistive technology sees it.
class NotebookTab final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // A tab holds only its notebook and an index, never a caption, so it always reads the current
    // one. The QPointer turns null once the notebook is deleted.
    NotebookTab(Notebook* notebook, int index) : notebook_(notebook), index_(index) {}

    bool isValid() const override { return notebook_ && index_ < notebook_->count(); }
    // The tab has no QObject, as the notebook paints it, so NotebookAccessible::indexOfChild finds
    // tabs by their registered interface.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return notebook_->window()->windowHandle(); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(notebook_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        // The caption is read fresh on each call, so setPageCaption shows at once. The name drops
        // the access-key marks, and the accelerator is QKeySequence::mnemonic of the raw caption.
        const QString caption = notebook_->pageCaption(index_);
        if (kind == QAccessible::Name)
            return readableCaption(caption);
        if (kind == QAccessible::Accelerator)
            return QKeySequence::mnemonic(caption).toString(QKeySequence::NativeText);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        // Assistive technology wants screen coordinates, so the tab's corner is mapped to global
        // and its size is kept.
        const QRect tab = notebook_->tabRect(index_);
        return {notebook_->mapToGlobal(tab.topLeft()), tab.size()};
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.selectable = true;
        // Only the current page's tab is selected. It counts as focused only while the notebook
        // itself, not a control on a page, has the focus.
        state.selected = index_ == notebook_->pageIndex();
        state.focused = state.selected && notebook_->hasFocus();
        state.invisible = !notebook_->isVisible();
        state.disabled = !notebook_->isEnabled();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The action interface is reached only through this cast.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // Queued, as a click arrives from the event loop: the request may save a page and show a box,
    // which must not hold up the caller.
    void doAction(const QString& action) override
    {
        // With notebook_ as context, the queued call is dropped if the notebook is deleted before
        // it runs. isValid stops a press on an index past the last page from being posted.
        if (action == pressAction() && isValid())
            QMetaObject::invokeMethod(
                notebook_, [notebook = notebook_.data(), index = index_] { notebook->pressTab(index); },
                Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<Notebook> notebook_;
    int index_;
};

} // namespace

// The notebook as a page-tab list: one page tab per page, then the area showing the page.
class NotebookAccessible final : public QAccessibleWidget
{
public:
    explicit NotebookAccessible(Notebook* notebook) : QAccessibleWidget(notebook, QAccessible::PageTabList) {}
    ~NotebookAccessible() override
    {
        // Once tab() registers a tab interface, the accessibility cache owns it, so it is deleted
        // by its id here.
        for (const auto& [index, id] : tabs_)
            QAccessible::deleteAccessibleInterface(id);
    }
    NotebookAccessible(const NotebookAccessible&) = delete;
    NotebookAccessible& operator=(const NotebookAccessible&) = delete;

    // There is one child per tab plus the page area: with 4 pages, children 0 to 3 are tabs and
    // child 4 is the stacked widget.
    int childCount() const override { return notebook()->count() + 1; }
    QAccessibleInterface* child(int index) const override
    {
        // The bounds include count() itself, which is the page area's index.
        if (index < 0 || index > notebook()->count())
            return nullptr;
        return index == notebook()->count() ? QAccessible::queryAccessibleInterface(notebook()->pages_) : tab(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        // The page area is known by its widget. Tabs have no object, so each cached interface is
        // compared instead.
        if (child->object() == notebook()->pages_)
            return notebook()->count();
        for (const auto& [index, id] : tabs_) {
            if (QAccessible::accessibleInterface(id) == child)
                return index;
        }
        // A tab whose interface tab() has not made yet is not in tabs_, and it gives -1.
        return -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        // While the notebook itself has the focus, the focused child is the tab of the page on
        // show, as in NotebookTab::state. Otherwise the base class decides.
        return notebook()->hasFocus() ? tab(notebook()->pageIndex()) : QAccessibleWidget::focusChild();
    }
    QString text(QAccessible::Text kind) const override
    {
        // A notebook without a name of its own is named by the page on show. This is why
        // announcePageChange sends NameChanged.
        if (kind == QAccessible::Name && notebook()->accessibleName().isEmpty())
            return readableCaption(notebook()->pageCaption(notebook()->pageIndex()));
        return QAccessibleWidget::text(kind);
    }

    static QAccessibleInterface* factory(const QString&, QObject* object)
    {
        auto* notebook = qobject_cast<Notebook*>(object);
        // Any object that is not a Notebook gets nullptr, which leaves it to other factories.
        return notebook ? std::make_unique<NotebookAccessible>(notebook).release() : nullptr;
    }

private:
    Notebook* notebook() const { return static_cast<Notebook*>(widget()); }
    QAccessibleInterface* tab(int index) const
    {
        // Each index gets one interface, made on first request and reused after, so a tab keeps a
        // single identity for assistive technology.
        if (const auto found = tabs_.find(index); found != tabs_.end())
            return QAccessible::accessibleInterface(found->second);
        auto made = std::make_unique<NotebookTab>(notebook(), index);
        tabs_[index] = QAccessible::registerAccessibleInterface(made.get());
        return made.release(); // now owned by the accessibility cache
    }

    mutable std::map<int, QAccessible::Id> tabs_;
};

// pages_ is created in the initializer, before the body runs, because count() and layoutPages
// reach through it.
Notebook::Notebook(QWidget* parent) : QWidget(parent), pages_(new QStackedWidget(this))
{
    // A click takes the focus only on a tab, and only with the left button (pressTab).
    setFocusPolicy(Qt::TabFocus);
    QAccessible::installFactory(&NotebookAccessible::factory);
    // With this as context, the connection ends when the notebook is deleted. qApp reports every
    // focus move in the application, and noteFocusChange filters them.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { noteFocusChange(now); });
    bindPageKeys();
}

void Notebook::bindPageKeys()
{
    // Bound to the notebook, so that they are dead while it is hidden or disabled.
    const std::pair<QList<QKeySequence>, int> steps[] = {
        {{QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, 1},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)}, -1},
    };
    for (const auto& [keys, step] : steps) {
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(keys);
        shortcut->setContext(Qt::WindowShortcut);
        // step is captured by copy, so each shortcut keeps its own direction after the loop ends.
        connect(shortcut, &QShortcut::activated, this, [this, step = step] { requestNeighbour(step); });
    }
}

void Notebook::requestNeighbour(int step)
{
    // Adding count() keeps the left side non-negative, since % of a negative number is negative in
    // C++. With 4 pages, stepping -1 from page 0 gives (0 - 1 + 4) % 4 = 3, and stepping +1 from
    // page 3 gives (3 + 1 + 4) % 4 = 0. Going through requestPage lets onChange veto.
    requestPage((pageIndex() + step + count()) % count());
}

QWidget* Notebook::addPage(const QString& caption)
{
    // The page has no parent until addWidget makes the stack its parent.
    auto* page = new QWidget;
    page->setAccessibleName(readableCaption(caption));
    pages_->addWidget(page);
    captions_.append(caption);
    // accessKeys_ stays index-aligned with captions_ and the pages. The null slot must exist
    // before bindAccessKey runs, because it deletes whatever the slot holds.
    accessKeys_.push_back(nullptr);
    bindAccessKey(count() - 1);
    // A new page can add a row of tabs, as the fourth page makes two rows, and that shrinks the
    // page area.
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
    // With no page on show (previous -1) there is no old tab to deselect. Comparing after the call
    // announces only when the stack really moved.
    const int previous = pageIndex();
    pages_->setCurrentIndex(index);
    update();
    if (previous >= 0 && pageIndex() != previous)
        announcePageChange(previous);
}

QString Notebook::pageCaption(int index) const
{
    return captions_.value(index);
}

QString Notebook::pageName(int index) const
{
    return readableCaption(captions_.value(index));
}

void Notebook::setPageCaption(int index, const QString& caption)
{
    // An index out of range is ignored without notice.
    if (index < 0 || index >= captions_.size())
        return;
    captions_[index] = caption;
    page(index)->setAccessibleName(readableCaption(caption));
    // Rebinding drops the old access key, so only the new caption's key requests the page.
    bindAccessKey(index);
    update();
    // The tab's name changes in every case. The notebook's own name follows only the page on show.
    announce(QAccessible::NameChanged, index);
    if (index == pageIndex())
        announce(QAccessible::NameChanged);
}

void Notebook::bindAccessKey(int index)
{
    // Deleting the null slot that addPage leaves does nothing.
    delete accessKeys_[index];
    accessKeys_[index] = nullptr;
    // A caption without a single "&" mark, such as "A&&B", gives an empty sequence, so that page
    // has no access key.
    const QKeySequence key = QKeySequence::mnemonic(captions_[index]);
    if (key.isEmpty())
        return;
    // The key goes through requestPage, just like a click, so onChange can still veto it.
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
    // An index out of range ends the request silently, with no pageSelected.
    if (index < 0 || index >= count())
        return;
    if (index != pageIndex()) {
        bool allowChange = true;
        // A false return from runHandler or a cleared allowChange ends the request before
        // setPageIndex and without pageSelected. When onChange is unset, the switch goes ahead.
        if (!runHandler([&] {
                if (onChange)
                    onChange(index, allowChange);
            }) ||
            !allowChange)
            return;
        setPageIndex(index);
    }
    // This is reached also when the requested page is already on show, so a click on the current
    // tab still reports a selection.
    emit pageSelected();
}

void Notebook::pressTab(int index)
{
    // Guard against a handler that deletes the window behind us.
    QPointer<Notebook> self(this);
    // The focus moves first and the request comes after, as the order promised for a tab click.
    setFocus(Qt::MouseFocusReason);
    if (self)
        requestPage(index);
}

int Notebook::rowCount() const
{
    // The division rounds up: 3 pages take one row, 4 take (4 + 2) / 3 = 2, and no pages take
    // none.
    return (count() + TabsPerRow - 1) / TabsPerRow;
}

int Notebook::rowHeight() const
{
    // A caption's line and a little air: a face with tall lines (Nimbus Sans) in place of the one
    // asked for still leaves the pages the height they were laid out for.
    return fontMetrics().height() + 3;
}

QRect Notebook::tabRect(int index) const
{
    // Integer division gives every tab the same width. At width 302 each tab is 100 wide and 2
    // pixels stay bare at the right. Index 4 falls in column 1 of row 1: x = 100, y = rowHeight().
    const int tabWidth = width() / TabsPerRow;
    return {(index % TabsPerRow) * tabWidth, (index / TabsPerRow) * rowHeight(), tabWidth, rowHeight()};
}

QSize Notebook::pageSize() const
{
    return pages_->size();
}

void Notebook::layoutPages()
{
    // The pages sit one pixel inside the frame that paintEvent draws from this same top.
    const int top = rowCount() * rowHeight();
    pages_->setGeometry(1, top + 1, width() - 2, height() - top - 2);
}

void Notebook::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    const int top = rowCount() * rowHeight();
    // The whole widget is filled first, covering the space beside a short last row. Then the page
    // frame is drawn from the bottom of the tabs.
    painter.fillRect(rect(), colours.window());
    painter.setPen(colours.color(QPalette::Dark));
    painter.drawRect(0, top, width() - 1, height() - top - 1);
    for (int i = 0; i < captions_.size(); ++i) {
        // A one-pixel gap above and at each side parts the tabs, and the bottom edge meets the
        // page frame.
        const QRect tab = tabRect(i).adjusted(1, 1, -1, 0);
        const bool current = i == pageIndex();
        painter.fillRect(tab, current ? colours.base() : colours.button());
        painter.setPen(colours.color(QPalette::Dark));
        painter.drawRect(tab.adjusted(0, 0, -1, -1));
        painter.setPen(colours.color(QPalette::ButtonText));
        // A name wider than its tab is cut at its end, so that it still reads from its start;
        // the tooltip and assistive technology give it whole.
        const QRect textArea = tab.adjusted(3, 0, -3, 0);
        const QString readable = readableCaption(captions_[i]);
        // The fit is measured on the readable text, since the "&" marks take no width once drawn.
        // A caption that fits is drawn raw with TextShowMnemonic, so its access key is underlined.
        // An elided one is drawn from the readable text without that flag, so a lone "&" shows as
        // itself.
        if (painter.fontMetrics().horizontalAdvance(readable) <= textArea.width())
            painter.drawText(tab, Qt::AlignCenter | Qt::TextShowMnemonic, captions_[i]);
        else
            painter.drawText(textArea, Qt::AlignCenter,
                             painter.fontMetrics().elidedText(readable, Qt::ElideRight, textArea.width()));
        if (current && hasFocus()) {
            QStyleOptionFocusRect focusRect;
            focusRect.initFrom(this);
            focusRect.rect = tab.adjusted(2, 2, -3, -3);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focusRect, &painter, this);
        }
    }
}

bool Notebook::event(QEvent* event)
{
    // The tooltip shows the page's full readable name and stays only while the mouse is inside
    // that tab's rectangle.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        for (int i = 0; i < count(); ++i) {
            if (tabRect(i).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), pageName(i), this, tabRect(i));
                return true;
            }
        }
        // Off the tabs, any tooltip is hidden and the event is consumed.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void Notebook::mousePressEvent(QMouseEvent* event)
{
    // Other buttons, and left presses outside the tabs, go to QWidget untouched.
    if (event->button() == Qt::LeftButton) {
        for (int i = 0; i < count(); ++i) {
            if (tabRect(i).contains(event->position().toPoint())) {
                pressTab(i);
                return;
            }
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
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        requestNeighbour(-1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        requestNeighbour(1);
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
    // The repaint draws or removes the focus frame on the current tab.
    update();
    QWidget::focusInEvent(event);
    // The focus is on the tab of the page on show.
    announce(QAccessible::Focus, pageIndex());
}

void Notebook::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

bool Notebook::contains(const QWidget* widget) const
{
    // A null widget counts as outside. The notebook is inside itself, as are its pages and their
    // controls.
    return widget && (widget == this || isAncestorOf(widget));
}

void Notebook::noteFocusChange(QWidget* now)
{
    // Focus that leaves for another window (a message box, the help window) and comes back is
    // no entry: only moves between controls of this window count.
    if (!now || now->window() != window())
        return;
    // lastFocusInWindow_ is a QPointer, so a control deleted since then reads as null. The next
    // move then counts as an entry if it lands inside.
    const bool wasInside = contains(lastFocusInWindow_);
    lastFocusInWindow_ = now;
    // A move from an edit outside to a control on a page emits focusEntered. A move between two
    // controls on the pages, or from the tabs to a page, does not.
    if (!wasInside && contains(now))
        emit focusEntered();
}

void Notebook::announce(QAccessible::Event change, int tab)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(this, change);
    // Child -1 names the notebook itself, and 0 to count()-1 name a tab.
    event.setChild(tab);
    QAccessible::updateAccessibility(&event);
}

void Notebook::announcePageChange(int previous)
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State selection;
    selection.selected = true;
    // A selected-state change is sent for both the tab left and the tab now on show, so the old
    // tab reads as deselected.
    for (int tab : {previous, pageIndex()}) {
        QAccessibleStateChangeEvent selected(this, selection);
        selected.setChild(tab);
        QAccessible::updateAccessibility(&selected);
    }
    // The notebook's name follows the page on show. While the tabs have the focus, the focus moves
    // to the new tab.
    announce(QAccessible::NameChanged);
    if (hasFocus())
        announce(QAccessible::Focus, pageIndex());
}

} // namespace ui

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QShortcut;
class QStackedWidget;

namespace ui {

class NotebookAccessible;

// A tabbed notebook whose tabs stand three to a row above the pages.
//
// A page request by the user (a tab click, an arrow key) runs, in this order: the notebook
// takes the focus (tab click only); if the requested page differs from the current one,
// onChange(newTab, allowChange) while pageIndex() still names the page being left, and the
// switch unless the handler cleared allowChange or failed; then pageSelected() once the switch
// is made, also when the page was already the current one. A failed onChange stops the request.
// onChange stays a callback, as only a callback can veto.
// A caption with an access key ("&Notes") makes Alt and that key a page request too.
// Arrow keys request pages only while the notebook itself has the focus. Ctrl+Tab and Ctrl+PgDown
// request the next page, Ctrl+Shift+Tab and Ctrl+PgUp the previous one, from anywhere in the
// window while the notebook is showing and enabled; like the arrow keys they go round from the
// last page to the first and back. The focus stays on the tabs, or moves from the page left to
// the page shown.
// focusEntered() is emitted when the focus moves into the notebook, or into a control on its
// pages, from a control of the same window outside it.
//
// Assistive technology sees the notebook as a page-tab list named by the page on show, with one
// page tab per page named by its caption (the current one selected) and the page area after
// them. A tab's press action is a click on that tab. Only the left mouse button clicks a tab.
class Notebook : public QWidget
{
    Q_OBJECT

public:
    explicit Notebook(QWidget* parent = nullptr);

    // Adds a page with its caption and returns it, to be filled with controls.
    QWidget* addPage(const QString& caption);
    int count() const;
    QWidget* page(int index) const;

    int pageIndex() const;
    // Selects a page as the program does: no events.
    void setPageIndex(int index);

    // A caption marks its access key with "&" and shows "&&" as one "&".
    QString pageCaption(int index) const;
    void setPageCaption(int index, const QString& caption);
    // The caption as it reads, for messages, tooltips and assistive technology.
    QString pageName(int index) const;

    // The notebook's own help context, used while the notebook itself has the focus.
    void setHelpContext(int context);
    int helpContext() const;

    // A page request as the user makes it.
    void requestPage(int index);
    // A click on a page's tab: the notebook takes the focus, then the page is requested.
    void pressTab(int index);

    // The area of a page's tab, in the notebook's coordinates.
    QRect tabRect(int index) const;
    // The size of every page: what the rows of tabs leave of the notebook.
    QSize pageSize() const;

    std::function<void(int newTab, bool& allowChange)> onChange;

    static constexpr int TabsPerRow = 3;

signals:
    void pageSelected();
    void focusEntered();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class NotebookAccessible;

    int rowCount() const;
    int rowHeight() const;
    void layoutPages();
    void noteFocusChange(QWidget* now);
    void bindAccessKey(int index);
    void bindPageKeys();
    void requestNeighbour(int step);
    bool contains(const QWidget* widget) const;
    // Tells assistive technology of a change to the notebook itself (tab -1) or to one tab.
    void announce(QAccessible::Event change, int tab = -1);
    void announcePageChange(int previous);

    QStringList captions_;
    std::vector<QShortcut*> accessKeys_;
    QStackedWidget* pages_;
    QPointer<QWidget> lastFocusInWindow_;
};

} // namespace ui

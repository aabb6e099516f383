// SPDX-License-Identifier: GPL-3.0-or-later
// What a locked window hands out, locked by Return and by the idle lock alike: no open dialog,
// no key into the notebook, nothing of the notebook, the tab names' list or the find dialog to
// assistive technology, not even to one that learnt their object paths before; and after the
// next logon all of it back as it was. The clipboard and the primary selection need an X server:
// window_lock_x11_test.cpp.
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/find_dialog.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "window_lock_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>

#include <functional>

namespace {

constexpr int Accounts = 2;
const QString PageText = "bank 1234";
const QString FindText = "needle";

// Every interface reached from one down, as a screen reader walks the tree.
std::vector<QAccessibleInterface*> reachedFrom(QAccessibleInterface* root)
{
    std::vector<QAccessibleInterface*> reached;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* iface) {
        reached.push_back(iface);
        for (int i = 0; i < iface->childCount(); ++i) {
            if (QAccessibleInterface* child = iface->child(i))
                walk(child);
        }
    };
    walk(root);
    return reached;
}

// From the program's root: each window, hidden ones included, and all they list.
std::vector<QAccessibleInterface*> wholeTree()
{
    return reachedFrom(accessible(qApp));
}

// The widgets the keyboard reaches from the focus, Tab after Tab, then Shift+Tab after Shift+Tab.
std::vector<QWidget*> tabRound()
{
    std::vector<QWidget*> reached;
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            reached.push_back(QApplication::focusWidget());
        }
    }
    return reached;
}

class LockedWindow : public LockedWindowTest
{
protected:
    // Logged on, on the Accounts page with its text loaded, the find dialog open with a find text,
    // and the caret in the page's text.
    TForm1& startOnAccountsFinding()
    {
        writeFile("qbxa.dat", dataFile({PageText.toStdString()}));
        TForm1& w = startAndLogOn();
        clickTab(Accounts);
        w.FindButton->click();
        w.FindDialog1->setFindText(FindText);
        w.AccountsMemo->setFocus();
        return w;
    }

    // The texts no one may read from a locked window: the page's, the find text and the tab
    // captions.
    QStringList secrets() const
    {
        // The names of the text pages are the user's; Calendar, Calculator and Options are the
        // program's own words, which the logon panel may use too.
        QStringList all{PageText, FindText};
        for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
            all.append(form->TabbedNotebook1->pageCaption(page));
        return all;
    }

    bool isSealed(const QObject* object) const
    {
        const auto* widget = qobject_cast<const QWidget*>(object);
        return widget &&
               (form->TabbedNotebook1->isAncestorOf(widget) || widget == form->TabbedNotebook1 ||
                widget == form->TabsMemo || widget == form->FindDialog1 || form->FindDialog1->isAncestorOf(widget));
    }
};

TEST_P(LockedWindow, LeavesNoDialogOpen)
{
    TForm1& w = startOnAccountsFinding();
    ASSERT_TRUE(w.FindDialog1->isVisible());
    lock();
    EXPECT_FALSE(w.FindDialog1->isVisible()) << "it would still tell whether a text is on the page";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_P(LockedWindow, TellsAssistiveTechnologyNothingOfTheData)
{
    TForm1& w = startOnAccountsFinding();
    const QStringList secrets = this->secrets();
    // Object paths a screen reader may have kept from before the lock.
    const QAccessible::Id memoBefore = QAccessible::uniqueId(accessible(w.AccountsMemo));
    const QAccessible::Id tabBefore = QAccessible::uniqueId(accessible(w.TabbedNotebook1)->child(Accounts));
    const QAccessible::Id findTextBefore = QAccessible::uniqueId(accessible(w.FindDialog1->findChild<QLineEdit*>()));
    const QAccessible::Id windowBefore = QAccessible::uniqueId(accessible(&w));
    lock();
    EXPECT_EQ(QAccessible::uniqueId(accessible(&w)), windowBefore) << "the window stays the one a screen reader knows";

    const std::vector<QAccessibleInterface*> inWindow = reachedFrom(accessible(&w));
    EXPECT_TRUE(std::find(inWindow.begin(), inWindow.end(), accessible(w.Edit1)) != inWindow.end())
        << "the logon panel is there to read";
    for (QAccessibleInterface* iface : inWindow)
        EXPECT_FALSE(isSealed(iface->object())) << iface->object()->objectName().toStdString();
    // The program lists every window it has, the hidden find dialog too.
    for (QAccessibleInterface* iface : wholeTree()) {
        const QString told = everythingTold(iface);
        for (const QString& secret : secrets)
            EXPECT_FALSE(told.contains(secret)) << secret.toStdString() << " in " << told.toStdString();
    }
    for (QAccessible::Id before : {memoBefore, tabBefore, findTextBefore})
        EXPECT_EQ(QAccessible::accessibleInterface(before), nullptr) << "an old path leads nowhere";
    for (QWidget* asked : {static_cast<QWidget*>(w.AccountsMemo), static_cast<QWidget*>(w.TabbedNotebook1)}) {
        QAccessibleInterface* iface = accessible(asked);
        ASSERT_TRUE(iface);
        EXPECT_TRUE(everythingTold(iface).trimmed().isEmpty()) << "nor does asking for the control itself";
        EXPECT_EQ(iface->childCount(), 0);
        EXPECT_FALSE(iface->parent());
    }
}

TEST_P(LockedWindow, KeepsTheKeyboardToTheLogonPanel)
{
    TForm1& w = startOnAccountsFinding();
    lock();
    EXPECT_EQ(QApplication::focusWidget(), w.Edit1);
    EXPECT_FALSE(w.TabbedNotebook1->isVisible());
    EXPECT_FALSE(w.TabbedNotebook1->isEnabled());
    for (QWidget* reached : tabRound())
        EXPECT_TRUE(w.Panel1->isAncestorOf(reached)) << (reached ? reached->objectName().toStdString() : "nothing");
}

TEST_P(LockedWindow, ALogonBringsItAllBack)
{
    TForm1& w = startOnAccountsFinding();
    lock();
    // A screen reader asks while the window is locked.
    for (QWidget* asked : {static_cast<QWidget*>(w.TabbedNotebook1), static_cast<QWidget*>(w.AccountsMemo)})
        ASSERT_TRUE(everythingTold(accessible(asked)).trimmed().isEmpty());
    logOn();
    EXPECT_TRUE(w.TabbedNotebook1->isVisible());
    EXPECT_TRUE(w.TabbedNotebook1->isEnabled());
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Accounts) << "the same page";
    EXPECT_EQ(QApplication::focusWidget(), w.TabbedNotebook1);
    EXPECT_EQ(w.AccountsMemo->lines(), QStringList{PageText});

    QAccessibleInterface* window = accessible(&w);
    QAccessibleInterface* notebook = accessible(w.TabbedNotebook1);
    EXPECT_GE(window->indexOfChild(notebook), 0);
    EXPECT_EQ(notebook->parent(), window);
    ASSERT_EQ(notebook->role(), QAccessible::PageTabList);
    ASSERT_TRUE(notebook->child(Accounts));
    EXPECT_EQ(notebook->child(Accounts)->text(QAccessible::Name), "Accounts");
    EXPECT_TRUE(everythingTold(accessible(w.AccountsMemo)).contains(PageText));
    EXPECT_GE(window->indexOfChild(accessible(w.TabsMemo)), 0);
    EXPECT_TRUE(everythingTold(accessible(w.FindDialog1->findChild<QLineEdit*>())).contains(FindText));

    // The keyboard reaches the page again.
    QTest::keyClick(w.TabbedNotebook1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.AccountsMemo);
}

INSTANTIATE_TEST_SUITE_P(ByEachWay, LockedWindow, ::testing::ValuesIn(LockWays), lockWayName);

// The idle lock can come while a mode of the Options page is open, with the tab names' list
// shown over the page outside the notebook.
TEST_F(WindowTest, AnOpenModeStaysOutOfReachWhileLocked)
{
    TForm1& w = startAndLogOn();
    clickTab(TForm1::OptionsPage);
    w.RenameTabsButton->click();
    ASSERT_TRUE(w.TabsMemo->isVisible());
    const QAccessible::Id windowBefore = QAccessible::uniqueId(accessible(&w));
    LockWays[1].lock(w);
    ASSERT_TRUE(w.Panel1->isVisible());
    EXPECT_EQ(QAccessible::uniqueId(accessible(&w)), windowBefore);

    for (QWidget* reached : tabRound())
        EXPECT_NE(reached, w.TabsMemo);
    for (QAccessibleInterface* iface : wholeTree()) {
        EXPECT_NE(iface->object(), w.TabsMemo);
        EXPECT_FALSE(everythingTold(iface).contains("Phone #s"));
    }

    logOn();
    EXPECT_TRUE(w.TabsMemo->isEnabled());
    EXPECT_TRUE(everythingTold(accessible(w.TabsMemo)).contains("Phone #s"));
}

} // namespace

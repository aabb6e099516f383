// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology sees of the window: the notebook's page tabs, a name for every
// control, password boxes that never tell their content, and nothing of the hidden controls.
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/list_box.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>

#include <functional>

namespace {

// Page indexes in the notebook, used both with clickTab and as the indexes of the accessible tab
// children.
constexpr int Accounts = 2;
constexpr int Phones = 3;

// Walks the accessible tree from an interface down.
void walk(QAccessibleInterface* iface, const std::function<void(QAccessibleInterface*)>& visit)
{
    // Depth first, parent before children.
    visit(iface);
    for (int i = 0; i < iface->childCount(); ++i) {
        // A child index that gives no interface is skipped rather than walked.
        if (QAccessibleInterface* child = iface->child(i))
            walk(child, visit);
    }
}

using Accessibility = WindowTest;

TEST_F(Accessibility, NotebookIsAPageTabListWithOneNamedTabPerPage)
{
    TForm1& w = startAndLogOn();
    QAccessibleInterface* notebook = accessible(w.TabbedNotebook1);
    ASSERT_TRUE(notebook);
    EXPECT_EQ(notebook->role(), QAccessible::PageTabList);
    EXPECT_EQ(notebook->text(QAccessible::Name), "Calendar") << "named by the page on show";
    // The notebook lists one child per tab, 0 to PageCount - 1, then one more for the page area,
    // so a tab's accessible index equals its page number.
    ASSERT_EQ(notebook->childCount(), TForm1::PageCount + 1) << "the tabs, then the page area";
    for (int page = 0; page < TForm1::PageCount; ++page) {
        QAccessibleInterface* tab = notebook->child(page);
        ASSERT_TRUE(tab && tab->isValid()) << page;
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->text(QAccessible::Name), w.TabbedNotebook1->pageCaption(page));
        EXPECT_EQ(tab->state().selected, page == TForm1::CalendarPage) << page;
        EXPECT_EQ(tab->parent(), notebook);
        EXPECT_EQ(notebook->indexOfChild(tab), page);
        // A tab's accessible rectangle is in screen coordinates, so the tab's rectangle is mapped
        // to global coordinates before the centres are compared.
        EXPECT_EQ(tab->rect().center(), w.TabbedNotebook1->mapToGlobal(w.TabbedNotebook1->tabRect(page).center()));
        ASSERT_TRUE(tab->actionInterface());
        EXPECT_EQ(tab->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    }
    QAccessibleInterface* area = notebook->child(TForm1::PageCount);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->parent(), notebook);
    EXPECT_EQ(notebook->indexOfChild(area), TForm1::PageCount);

    // The ampersand marks an access key; it is dropped from the tab's accessible name, and the
    // page takes the same name.
    w.TabbedNotebook1->setPageCaption(Phones, "&Calls");
    EXPECT_EQ(notebook->child(Phones)->text(QAccessible::Name), "Calls") << "the access key mark is not read";
    EXPECT_EQ(w.TabbedNotebook1->page(Phones)->accessibleName(), "Calls") << "the page is named as its tab";
}

TEST_F(Accessibility, PressingATabRequestsItsPageAsAClickDoes)
{
    // A Phones page file written before start lets the test see the entered page loaded.
    writeFile("qbxb.dat", dataFile({"mum 555 0101"}));
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    w.AccountsMemo->appendLine("bank 1234");
    QAccessibleInterface* notebook = accessible(w.TabbedNotebook1);
    w.AccountsMemo->setFocus();

    // The press is handled later, hence the wait on the page index; it must take the same
    // save-and-load path as a click, writing Accounts to qbxa.dat and loading Phones.
    notebook->child(Phones)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.TabbedNotebook1->pageIndex() == Phones; }));
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"bank 1234"})) << "the page left is saved";
    EXPECT_EQ(w.PhonesMemo->lines(), QStringList{"mum 555 0101"}) << "the page entered is loaded";
    EXPECT_EQ(QApplication::focusWidget(), w.TabbedNotebook1) << "the notebook takes the focus, as on a click";
    EXPECT_TRUE(notebook->child(Phones)->state().selected);
    EXPECT_TRUE(notebook->child(Phones)->state().focused);
    EXPECT_FALSE(notebook->child(Accounts)->state().selected);
    EXPECT_EQ(notebook->focusChild(), notebook->child(Phones));
    EXPECT_EQ(notebook->text(QAccessible::Name), "Phone #s");

    // A page that cannot be saved holds the user there, as with a click.
    w.PhonesMemo->appendLine(QString(256, 'x'));
    // A 256-character line cannot be saved, so the press raises one error and the notebook stays
    // on Phones.
    notebook->child(Accounts)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.errors.empty(); }));
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Phones);
}

TEST_F(Accessibility, EveryControlHasANameAndTheLogonPanelReadsAsItShows)
{
    TForm1& w = start();
    // Before the first logon the notebook is out of reach, as after every lock.
    EXPECT_TRUE(accessible(w.TabbedNotebook1)->text(QAccessible::Name).isEmpty());
    EXPECT_TRUE(accessible(w.TabbedNotebook1->page(Accounts))->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(accessible(w.Edit1)->text(QAccessible::Name), "Enter your password:");
    logOn();
    // Checks every named, focusable child; names starting qt_ belong to Qt's own widgets, and
    // TempMemo and SecretMemo are the hidden controls tested last.
    for (QWidget* control : w.findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.startsWith("qt_") || control->focusPolicy() == Qt::NoFocus ||
            control == w.TempMemo || control == w.SecretMemo)
            continue;
        QAccessibleInterface* iface = accessible(control);
        ASSERT_TRUE(iface) << name.toStdString();
        EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << name.toStdString();
    }
    struct Named
    {
        QWidget* control;
        QString name;
    };
    for (const Named& c :
         {Named{w.Edit1, "Enter your password:"}, Named{w.BitBtn1, "OK"}, Named{w.BitBtn2, "Exit"},
          Named{w.BitBtn3, "Help"}, Named{w.Label12, "Enter your password:"}, Named{w.Image1, "Quillbox emblem"},
          Named{w.PasswordEdit, "New password"}, Named{w.CurrentPasswordEdit, "Current password"},
          Named{w.PasswordConfirmEdit, "Type the new password again"}, Named{w.ProtectionEdit, "New password"},
          Named{w.ProtectionConfirmEdit, "Type the new password again"},
          Named{w.CalendarEdit, "Use buttons or enter mm-yyyy:"}, Named{w.Button25, "Previous month"},
          Named{w.Button23, "Next year"}, Named{w.Memo2, "Page text"}, Named{w.TabsMemo, "Tab names"},
          Named{w.TabbedNotebook1->page(Accounts), "Accounts"}})
        EXPECT_EQ(accessible(c.control)->text(QAccessible::Name), c.name) << c.control->objectName().toStdString();
    // Edit1 reports itself as editable text in the passwordEdit state, so assistive technology
    // treats it as a password field.
    EXPECT_EQ(accessible(w.Edit1)->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible(w.Edit1)->state().passwordEdit);
}

TEST_F(Accessibility, PasswordBoxesNeverTellWhatIsTyped)
{
    TForm1& w = start();
    for (ui::Edit* box : {w.Edit1, w.CurrentPasswordEdit, w.PasswordEdit, w.PasswordConfirmEdit, w.ProtectionEdit,
                          w.ProtectionConfirmEdit}) {
        box->setText("s3cret!");
        // The typed word must not appear anywhere in the text everythingTold returns for the box.
        const QString told = everythingTold(accessible(box));
        EXPECT_FALSE(told.contains("s3cret")) << box->objectName().toStdString() << ": " << told.toStdString();
    }
}

TEST_F(Accessibility, HiddenControlsAreNotExposedAtAll)
{
    TForm1& w = startAndLogOn();
    ASSERT_EQ(w.SecretMemo->line(0), "marmalade");
    clickTab(Accounts);
    w.AccountsMemo->appendLine("private");
    clickTab(Phones); // the save leaves the page's lines in TempMemo

    // SecretMemo holds the password, as asserted above, and TempMemo holds the lines of the saved
    // page.
    const QList<QObject*> hidden{w.TempMemo, w.SecretMemo, w.ListBox1};
    // Nowhere in the tree under the window may a hidden control appear or the password be told.
    walk(accessible(&w), [&](QAccessibleInterface* iface) {
        EXPECT_FALSE(hidden.contains(iface->object())) << iface->object()->objectName().toStdString();
        EXPECT_FALSE(everythingTold(iface).contains("marmalade"));
    });
    // Asked for directly, each hidden control tells nothing and has no text interface, no children
    // and no parent, and the window does not list it.
    for (QObject* control : hidden) {
        QAccessibleInterface* iface = accessible(control);
        ASSERT_TRUE(iface);
        EXPECT_TRUE(everythingTold(iface).trimmed().isEmpty()) << control->objectName().toStdString();
        EXPECT_FALSE(iface->textInterface());
        EXPECT_EQ(iface->childCount(), 0);
        EXPECT_FALSE(iface->parent()) << "not even reached from below";
        EXPECT_EQ(accessible(&w)->indexOfChild(iface), -1);
    }
    EXPECT_GE(accessible(&w)->indexOfChild(accessible(w.TabbedNotebook1)), 0) << "the rest is listed";
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard alone on the real window: the keys of the text pages' Save and Find, the keys that
// change pages from anywhere in the notebook, Enter and Escape in the forms of the Options page,
// the Tab key round each form, the hints that name the keys, and none of it while the window is
// locked.
#include "options/option_modes.h"
#include "store/data_directory.h"
#include "ui/button.h"
#include "ui/calendar_grid.h"
#include "ui/edit.h"
#include "ui/find_dialog.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "window_lock_fixture.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>

#include <sodium.h>

#include <algorithm>
#include <functional>

namespace {

using namespace quillbox::options;

constexpr int Accounts = 2;
constexpr int Phones = 3;
constexpr int Misc = 10;

// A key as the user's keyboard sends it: Shift+Tab comes as Backtab.
struct Key
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* name;
};

const Key CtrlTab{Qt::Key_Tab, Qt::ControlModifier, "Ctrl+Tab"};
const Key CtrlShiftTab{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Tab"};
const Key CtrlPgDown{Qt::Key_PageDown, Qt::ControlModifier, "Ctrl+PgDown"};
const Key CtrlPgUp{Qt::Key_PageUp, Qt::ControlModifier, "Ctrl+PgUp"};
const Key CtrlS{Qt::Key_S, Qt::ControlModifier, "Ctrl+S"};
const Key CtrlF{Qt::Key_F, Qt::ControlModifier, "Ctrl+F"};
const Key Escape{Qt::Key_Escape, Qt::NoModifier, "Escape"};
const Key Enter{Qt::Key_Return, Qt::NoModifier, "Enter"};

// Presses a key where the focus is, as the keyboard does.
void press(const Key& key)
{
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused) << key.name;
    QTest::keyClick(focused, key.key, key.modifiers);
}

QString focusName()
{
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QStringLiteral("nothing");
}

// Every form of the Options page, with the controls the Tab key goes through, in order, from the
// page's tabs and back to them.
struct FormRound
{
    Form form;
    std::vector<QWidget*> controls;
};

std::vector<FormRound> formRounds(const TForm1& w)
{
    return {
        {GeneralDirections,
         {w.NewPasswordButton, w.RenameTabsButton, w.ChangeFontButton, w.ProtectionButton, w.ReturnButton}},
        {PlainNewPassword, {w.PasswordEdit, w.SaveButton, w.CancelButton}},
        {ProtectedNewPassword,
         {w.CurrentPasswordEdit, w.PasswordEdit, w.PasswordConfirmEdit, w.SaveButton, w.CancelButton}},
        {TabNames, {w.TabsMemo, w.SaveButton, w.CancelButton}},
        {Protect, {w.ProtectionEdit, w.ProtectionConfirmEdit, w.SaveButton, w.CancelButton}},
        {Unprotect, {w.CurrentPasswordEdit, w.SaveButton, w.CancelButton}},
        {FinishProtect, {w.SaveButton, w.CancelButton}},
    };
}

class Keyboard : public WindowTest
{
protected:
    // Opens a form; the tab names' list comes with its button's.
    void open(Form which)
    {
        if (which == TabNames)
            form->RenameTabsButton->click();
        else if (which != GeneralDirections)
            openForm(*form, which);
    }

    bool formIsOpen() const { return !form->CancelButton->isHidden(); }
};

TEST_F(Keyboard, ControlSSavesAndControlFFindsThePageOnShowFromAnywhereInIt)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    QTest::keyClicks(w.AccountsMemo, "bank 1234");
    press(CtrlS);
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"bank 1234"})) << "from the page's text";
    EXPECT_FALSE(w.AccountsMemo->changed());

    QTest::keyClick(w.AccountsMemo, Qt::Key_Return);
    QTest::keyClicks(w.AccountsMemo, "card 5678");
    w.SortBtn->setFocus(Qt::TabFocusReason);
    press(CtrlS);
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"bank 1234", "card 5678"})) << "from the page's buttons";

    w.AccountsMemo->setFocus(Qt::TabFocusReason);
    press(CtrlF);
    EXPECT_TRUE(w.FindDialog1->isVisible()) << "from the page's text";
    EXPECT_EQ(w.FindPage, Accounts);
    w.FindDialog1->reject();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    clickTab(Misc);
    ASSERT_TRUE(w.TabbedNotebook1->hasFocus());
    press(CtrlF);
    EXPECT_TRUE(w.FindDialog1->isVisible()) << "from the page's tab";
    EXPECT_EQ(w.FindPage, Misc);
    EXPECT_TRUE(dialogs.errors.empty());
}

// Ctrl+Tab and Ctrl+PgDown go to the next page, Ctrl+Shift+Tab and Ctrl+PgUp to the one before,
// round from the last page to the first and back, wherever the focus is in the notebook; the
// keys of the calendar and the calculator keep working as they did.
TEST_F(Keyboard, PageKeysGoRoundTheNotebookFromAnywhereInIt)
{
    TForm1& w = startAndLogOn();
    // The focus stays on the tabs, or goes from the page left into the page shown; the calendar
    // puts it into its entry field whenever it is selected.
    enum class FocusAfter { Tabs, Page };
    struct Case
    {
        int from;
        std::function<QWidget*()> focus;
        Key key;
        int to;
        FocusAfter focusAfter;
    };
    const auto tabs = [&w] { return static_cast<QWidget*>(w.TabbedNotebook1); };
    const auto accounts = [&w] { return static_cast<QWidget*>(w.AccountsMemo); };
    const auto phones = [&w] { return static_cast<QWidget*>(w.PhonesMemo); };
    const auto calendarEntry = [&w] { return static_cast<QWidget*>(w.CalendarEdit); };
    const auto calendarGrid = [&w] { return static_cast<QWidget*>(w.Calendar1); };
    const auto expression = [&w] { return static_cast<QWidget*>(w.edtExpression); };
    const auto optionsReturn = [&w] { return static_cast<QWidget*>(w.ReturnButton); };
    using enum FocusAfter;
    const Case cases[] = {
        {Accounts, accounts, CtrlTab, Phones, Page},
        {Accounts, accounts, CtrlPgDown, Phones, Page},
        {Phones, phones, CtrlShiftTab, Accounts, Page},
        {Phones, phones, CtrlPgUp, Accounts, Page},
        {Accounts, tabs, CtrlTab, Phones, Tabs},
        {Phones, tabs, CtrlShiftTab, Accounts, Tabs},
        // Round the ends, as the arrow keys on the tabs go.
        {TForm1::OptionsPage, optionsReturn, CtrlTab, TForm1::CalendarPage, Page},
        {TForm1::OptionsPage, tabs, CtrlPgDown, TForm1::CalendarPage, Page},
        {TForm1::CalendarPage, calendarEntry, CtrlShiftTab, TForm1::OptionsPage, Page},
        {TForm1::CalendarPage, calendarGrid, CtrlPgUp, TForm1::OptionsPage, Page},
        {TForm1::CalculatorPage, expression, CtrlPgDown, Accounts, Page},
        {TForm1::CalculatorPage, expression, CtrlTab, Accounts, Page},
    };
    for (const Case& c : cases) {
        w.TabbedNotebook1->requestPage(c.from);
        c.focus()->setFocus(Qt::TabFocusReason);
        SCOPED_TRACE(QString("%1 from page %2, %3").arg(c.key.name).arg(c.from).arg(focusName()).toStdString());
        w.edtExpression->setText("12+3");
        const QDate shown = w.Calendar1->selectedDate();
        press(c.key);
        EXPECT_EQ(w.TabbedNotebook1->pageIndex(), c.to);
        QWidget* focused = QApplication::focusWidget();
        if (c.to == TForm1::CalendarPage)
            EXPECT_EQ(focused, w.CalendarEdit) << focusName().toStdString();
        else if (c.focusAfter == Tabs)
            EXPECT_EQ(focused, w.TabbedNotebook1) << focusName().toStdString();
        else
            EXPECT_TRUE(focused && focused->isVisible() && w.TabbedNotebook1->page(c.to)->isAncestorOf(focused))
                << focusName().toStdString();
        EXPECT_EQ(w.edtExpression->text(), "12+3") << "the calculator's text stays";
        EXPECT_EQ(w.Calendar1->selectedDate(), shown) << "the calendar stays on its date";
    }
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_TRUE(dialogs.messages.empty());

    // Without Ctrl the keys are the calendar's own again.
    w.TabbedNotebook1->requestPage(TForm1::CalendarPage);
    w.Calendar1->setFocus(Qt::TabFocusReason);
    const QDate shown = w.Calendar1->selectedDate();
    press(Key{Qt::Key_PageDown, Qt::NoModifier, "PgDown"});
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), TForm1::CalendarPage);
    EXPECT_EQ(w.Calendar1->selectedDate(), shown.addMonths(1));
}

// A page key asks for the page as a tab click does: the page left is saved first, and one that
// cannot be saved refuses to be left with its message; the focus stays where the user was.
TEST_F(Keyboard, APageThatCannotBeSavedRefusesToBeLeftByKeyAsByClick)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    QSignalSpy selected(w.TabbedNotebook1, &ui::Notebook::pageSelected);
    const QStringList lines{"fine", QString(256, 'x')};
    w.AccountsMemo->setLines(lines);
    clickTab(Phones);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    selected.clear();
    for (const Key& key : {CtrlTab, CtrlShiftTab, CtrlPgDown, CtrlPgUp}) {
        SCOPED_TRACE(key.name);
        w.AccountsMemo->setFocus(Qt::TabFocusReason);
        press(key);
        EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Accounts);
        ASSERT_EQ(dialogs.errors.back(), dialogs.errors.front()) << "the same message as for a click";
        EXPECT_TRUE(w.AccountsMemo->changed());
        EXPECT_EQ(w.AccountsMemo->lines(), lines);
        EXPECT_EQ(QApplication::focusWidget(), w.AccountsMemo);
    }
    EXPECT_EQ(dialogs.errors.size(), 5u);
    EXPECT_EQ(selected.count(), 0);
    EXPECT_FALSE(QFile::exists(path("qbxa.dat")));

    w.AccountsMemo->setLines({"fine"});
    press(CtrlTab);
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Phones);
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"fine"})) << "the page left is saved on the way";
}

TEST_F(Keyboard, EnterInAPasswordBoxDoesWhatSaveDoesAndInTheTabNamesStartsALine)
{
    // The least work the library allows, so that the key of Protect is derived in milliseconds.
    quillbox::store::setKeyFileLimits({crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN});
    TForm1& w = startAndLogOn();
    clickTab(TForm1::OptionsPage);

    w.NewPasswordButton->click();
    QTest::keyClicks(w.PasswordEdit, "ab");
    press(Enter);
    EXPECT_EQ(dialogs.messages.back(), "Password must be at least 3 characters long and no more than 10 characters");
    EXPECT_TRUE(formIsOpen()) << "a refusal leaves the form open, as after Save";
    QTest::keyClicks(w.PasswordEdit, "c");
    press(Enter);
    EXPECT_EQ(dialogs.messages.back(), "New password will go into effect the next time you start Quillbox.");
    EXPECT_FALSE(formIsOpen());
    EXPECT_EQ(w.SecretMemo->lines().value(0), "abc");

    w.RenameTabsButton->click();
    const QString names = w.TabsMemo->toPlainText();
    const QByteArray tabNameFile = fileBytes("qbxg.dat");
    w.TabsMemo->moveCursor(QTextCursor::End);
    press(Enter);
    EXPECT_TRUE(formIsOpen());
    EXPECT_EQ(w.TabsMemo->toPlainText(), names + '\n') << "a new line in the list";
    EXPECT_EQ(fileBytes("qbxg.dat"), tabNameFile);
    press(Escape);

    // In the first of the two boxes as in the second.
    const QString passphrase = "quince tart with rum";
    w.ProtectionButton->click();
    QTest::keyClicks(w.ProtectionEdit, passphrase);
    press(Enter);
    EXPECT_TRUE(formIsOpen()) << "the second box is still empty";
    EXPECT_EQ(QApplication::focusWidget(), w.ProtectionEdit);
    const auto messages = dialogs.messages.size();
    QTest::keyClicks(w.ProtectionEdit, passphrase);
    w.ProtectionConfirmEdit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(w.ProtectionConfirmEdit, passphrase);
    press(Enter);
    EXPECT_EQ(dialogs.messages.size(), messages + 1);
    EXPECT_EQ(dialogs.messages.back(), "The pages and tab names are protected.");
    EXPECT_FALSE(formIsOpen());
    EXPECT_TRUE(w.Directory->isProtected());
    EXPECT_TRUE(dialogs.errors.empty());
}

// Escape closes every form as Cancel does, from any control of the page, the tab names' list
// outside it and the page's tabs; with no form open it does nothing.
TEST_F(Keyboard, EscapeCancelsEveryFormFromWhereverTheFocusIs)
{
    TForm1& w = startAndLogOn();
    clickTab(TForm1::OptionsPage);
    const QByteArray settings = fileBytes("qbxh.dat");
    const QByteArray tabNames = fileBytes("qbxg.dat");
    for (const FormRound& round : formRounds(w)) {
        if (round.form == GeneralDirections)
            continue;
        for (QWidget* from : round.controls) {
            SCOPED_TRACE(QString("form %1 from %2").arg(round.form).arg(from->objectName()).toStdString());
            open(round.form);
            for (QWidget* box : round.controls)
                if (auto* edit = qobject_cast<ui::Edit*>(box))
                    edit->setText("typed");
            from->setFocus(Qt::TabFocusReason);
            press(Escape);
            EXPECT_FALSE(formIsOpen());
            EXPECT_TRUE(w.TabsMemo->isHidden());
            EXPECT_TRUE(w.NewPasswordButton->isVisible());
            EXPECT_TRUE(w.ReturnButton->isEnabled());
            EXPECT_TRUE(QApplication::focusWidget()->isVisible()) << focusName().toStdString();
        }
        open(round.form);
        w.TabbedNotebook1->setFocus(Qt::TabFocusReason);
        press(Escape);
        EXPECT_FALSE(formIsOpen()) << "from the tabs, form " << round.form;
    }
    press(Escape);
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), TForm1::OptionsPage);
    EXPECT_TRUE(w.NewPasswordButton->isVisible());
    EXPECT_EQ(fileBytes("qbxh.dat"), settings);
    EXPECT_EQ(fileBytes("qbxg.dat"), tabNames);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.errors.empty());
}

// From the page's tabs Tab goes through the form's own controls, then back to the tabs; Shift+Tab
// the other way. No hidden or disabled control, nor the tab names' list outside its form, is on
// the way.
TEST_F(Keyboard, TabGoesRoundEachFormThroughItsOwnControls)
{
    TForm1& w = startAndLogOn();
    clickTab(TForm1::OptionsPage);
    for (const FormRound& round : formRounds(w)) {
        SCOPED_TRACE(QString("form %1").arg(round.form).toStdString());
        open(round.form);
        QStringList expected;
        for (QWidget* control : round.controls)
            expected.append(control->objectName());
        expected.append(w.TabbedNotebook1->objectName());
        for (const Key& key :
             {Key{Qt::Key_Tab, Qt::NoModifier, "Tab"}, Key{Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"}}) {
            w.TabbedNotebook1->setFocus(Qt::TabFocusReason);
            QStringList reached;
            for (qsizetype i = 0; i < expected.size(); ++i) {
                press(key);
                reached.append(focusName());
            }
            EXPECT_EQ(reached, expected) << key.name;
            std::reverse(expected.begin(), expected.end() - 1);
        }
        if (formIsOpen())
            press(Escape);
    }
}

// The hints of the text pages' Save and Find are among every control's texts at start-up.
TEST_F(Keyboard, EachFormsHintsNameItsKeysForTheEyeAndTheScreenReader)
{
    TForm1& w = startAndLogOn();
    clickTab(TForm1::OptionsPage);
    struct Hint
    {
        Form form;
        QString save;
    };
    for (const Hint& hint : {Hint{PlainNewPassword, "Save (Enter)"}, Hint{ProtectedNewPassword, "Save (Enter)"},
                             Hint{Protect, "Protect (Enter)"}, Hint{Unprotect, "Unprotect (Enter)"},
                             // No box to press Enter in.
                             Hint{TabNames, ""}, Hint{FinishProtect, ""}}) {
        SCOPED_TRACE(hint.form);
        open(hint.form);
        EXPECT_EQ(w.SaveButton->toolTip(), hint.save);
        EXPECT_EQ(w.SaveButton->isDefault(), !hint.save.isEmpty());
        EXPECT_EQ(w.CancelButton->toolTip(), "Leave this form, changing nothing (Esc)");
        EXPECT_EQ(accessible(w.CancelButton)->text(QAccessible::Description), w.CancelButton->toolTip());
        press(Escape);
    }
    EXPECT_EQ(accessible(w.SaveMemoBtn)->text(QAccessible::Description), "Save data on this page (Ctrl+S)");
}

// Locked, the window takes no key of the pages behind the panel: neither a page's Save or Find,
// nor a change of page, nor Escape in an open form.
class LockedKeyboard : public LockedWindowTest
{
};

TEST_P(LockedKeyboard, NoKeyReachesThePagesBehindThePanel)
{
    writeFile("qbxa.dat", dataFile({"bank 1234"}));
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    lock();
    ASSERT_EQ(QApplication::focusWidget(), w.Edit1);
    QSignalSpy saved(w.SaveMemoBtn, &QAbstractButton::clicked);
    QSignalSpy found(w.FindButton, &QAbstractButton::clicked);
    QSignalSpy selected(w.TabbedNotebook1, &ui::Notebook::pageSelected);
    for (const Key& key : {CtrlS, CtrlF, CtrlTab, CtrlShiftTab, CtrlPgDown, CtrlPgUp, Escape})
        press(key);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(found.count(), 0);
    EXPECT_EQ(selected.count(), 0);
    EXPECT_FALSE(w.FindDialog1->isVisible());
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Accounts);
    EXPECT_EQ(QApplication::focusWidget(), w.Edit1);
}

INSTANTIATE_TEST_SUITE_P(ByEachWay, LockedKeyboard, ::testing::ValuesIn(LockWays), lockWayName);

// Return is disabled while a form is open; the idle lock still comes, and the form waits behind
// the panel, whatever keys are pressed meanwhile.
TEST_F(Keyboard, KeysWhileLockedLeaveAnOpenFormAsItWas)
{
    TForm1& w = startAndLogOn();
    clickTab(TForm1::OptionsPage);
    w.RenameTabsButton->click();
    LockWays[1].lock(w);
    ASSERT_TRUE(w.Panel1->isVisible());
    for (const Key& key : {Escape, CtrlTab})
        press(key);
    logOn();
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), TForm1::OptionsPage);
    EXPECT_TRUE(formIsOpen());
    EXPECT_EQ(w.OptionMode, RenameTabs);
}

} // namespace

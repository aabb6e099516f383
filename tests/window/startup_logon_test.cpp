// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the logon panel and help, on the real main window.
#include "app/application.h"
#include "build_settings.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/help.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "ui/regional_settings.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>

#include <optional>

namespace {

using StartUp = WindowTest;

// This test checks the window right after start. The window has a fixed size, with a minimize
// button but no maximize button, and its icon matches Image1. The panel sits at the origin, focus
// is in the masked password box, the hidden notebook is parked on the Calendar page, and
// MonthNames holds twelve names from January to December.
TEST_F(StartUp, ShowsTheLogonPanelAloneWithTheCaretInThePasswordBox)
{
    TForm1& w = start();
    EXPECT_EQ(w.objectName(), "Form1");
    EXPECT_EQ(w.windowTitle(), "Quillbox");
    EXPECT_EQ(w.size(), QSize(349, 229));
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "the window cannot be resized";
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(w.windowIcon().pixmap(30).toImage(), w.Image1->pixmap().toImage()) << "the emblem";

    EXPECT_FALSE(w.TabbedNotebook1->isVisible());
    EXPECT_TRUE(w.Panel1->isVisible());
    EXPECT_EQ(w.Panel1->geometry(), QRect(0, 0, 350, 229));
    EXPECT_EQ(QApplication::focusWidget(), w.Edit1);
    EXPECT_EQ(w.Edit1->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), TForm1::CalendarPage);
    EXPECT_EQ(w.OptionMode, 0);
    EXPECT_FALSE(w.SqrtRequested);
    ASSERT_TRUE(w.MonthNames);
    EXPECT_EQ(w.MonthNames->size(), 12);
    EXPECT_EQ(w.MonthNames->front(), "January");
    EXPECT_EQ(w.MonthNames->back(), "December");
    EXPECT_TRUE(dialogs.errors.empty());
}

// The panel alone is built before its first frame; the rest follows that frame, or comes first
// when the user reaches past the panel sooner.
TEST_F(StartUp, BuildsWhatThePanelHidesAfterItsFirstFrame)
{
    // Constructing TForm1 builds only the panel's controls, so TabbedNotebook1 is null until
    // start-up completes. Waiting with qWaitFor runs the event loop until the deferred build,
    // which also writes the settings files, has finished after show.
    form = std::make_unique<TForm1>();
    EXPECT_FALSE(form->startUpComplete());
    EXPECT_FALSE(form->TabbedNotebook1);
    EXPECT_TRUE(form->Edit1 && form->BitBtn1 && form->BitBtn2 && form->BitBtn3);
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->startUpComplete(); }));
    EXPECT_TRUE(QFile::exists(path("qbxg.dat"))) << "the settings are in place";
    EXPECT_TRUE(form->Panel1->isVisible());
    EXPECT_FALSE(form->TabbedNotebook1->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form->Edit1);

    // This form is never shown. Clicking OK with the built-in password forces the rest to be built
    // on the spot, so startUpComplete is already true, and the notebook replaces the panel without
    // any message.
    form = std::make_unique<TForm1>();
    form->Edit1->setText("marmalade");
    form->BitBtn1->click();
    ASSERT_TRUE(form->startUpComplete()) << "a logon typed ahead";
    EXPECT_TRUE(form->Panel1->isHidden());
    EXPECT_FALSE(form->TabbedNotebook1->isHidden());
    EXPECT_TRUE(dialogs.messages.empty());

    // A window that was never shown or completed must still accept close.
    form = std::make_unique<TForm1>();
    EXPECT_TRUE(form->close()) << "closing before the rest is built";
}

// These six controls are children of the window but explicitly hidden. isHidden, unlike isVisible,
// is not satisfied merely because an ancestor or page is out of view.
TEST_F(StartUp, ParksSixControlsByHidingThem)
{
    TForm1& w = start();
    for (QWidget* parked : std::initializer_list<QWidget*>{w.TempMemo, w.TabsMemo, w.SecretMemo, w.PasswordEdit,
                                                           w.SaveButton, w.CancelButton})
        EXPECT_TRUE(parked->isHidden()) << parked->objectName().toStdString();
}

TEST_F(StartUp, GivesControlsTheirNamesCaptionsAndHints)
{
    // The last second of a month, so that a clock read twice would show in the month label.
    const ui::ScopedClock clock(QDateTime(QDate(1997, 3, 31), QTime(23, 59, 59)));
    // The clock is fixed before start, so that the month label and the time label come from one
    // reading. A second reading would roll into the next month and change Label5.
    TForm1& w = start();
    const QString sortHint = "Puts lines in the page in\nalphabetical order.  Sort\nis based on first letters\n"
                             "of each line of text.";
    // Each button is found by its object name, so these irregular names must stay as they are for
    // the lookups to succeed.
    for (const char* sort :
         {"SortBtn", "Button32", "Button33", "Button34", "Button35", "Button36", "Button37", "Button38", "Button39"}) {
        auto* button = w.findChild<ui::Button*>(sort);
        ASSERT_TRUE(button) << sort;
        EXPECT_EQ(button->text(), "Sort");
        EXPECT_EQ(button->toolTip(), sortHint);
    }
    for (const char* save :
         {"SaveMemoBtn", "Button4", "Button8", "Button12", "Button15", "Button10", "Button1", "Button3", "Button6"}) {
        auto* button = w.findChild<ui::Button*>(save);
        ASSERT_TRUE(button) << save;
        EXPECT_EQ(button->text(), "Save");
        EXPECT_EQ(button->toolTip(), "Save data on this page (Ctrl+S)");
    }
    for (const char* back : {"ReturnBtn", "Button28", "Button14", "Button16", "Button20", "Button22", "Button19",
                             "Button24", "Button2", "Button5", "Button7", "ReturnButton"}) {
        auto* button = w.findChild<ui::Button*>(back);
        ASSERT_TRUE(button) << back;
        EXPECT_EQ(button->text(), "Return");
        EXPECT_EQ(button->toolTip(), "Return to Logon Panel");
    }
    // Only the hint is fixed for the Find buttons; their captions are not checked.
    for (const char* find : {"FindButton", "Button9", "Button11", "Button13", "Button18", "Button27", "Button29",
                             "Button30", "Button31"}) {
        auto* button = w.findChild<ui::Button*>(find);
        ASSERT_TRUE(button) << find;
        EXPECT_EQ(button->toolTip(), "Text search for this page (Ctrl+F)");
    }
    EXPECT_EQ(w.BitBtn1->text(), "OK");
    EXPECT_EQ(w.BitBtn1->toolTip(), "Enter Quillbox");
    EXPECT_EQ(w.BitBtn2->text(), "&Exit");
    EXPECT_EQ(w.BitBtn2->toolTip(), "Quit Quillbox");
    EXPECT_EQ(w.BitBtn3->text(), "&Help");
    EXPECT_EQ(w.BitBtn3->toolTip(), "Access Quillbox Help");
    EXPECT_EQ(w.Label2->text(), "Quillbox");
    EXPECT_EQ(w.Label13->text(), "Version 2.0");
    EXPECT_EQ(w.Label12->text(), "Enter your password:");
    // The lookup asks for QObject, so members that are not widgets are found too.
    for (const char* other : {"TempMemo", "TabsMemo", "SecretMemo", "ListBox1", "Timer1", "FontDialog1", "FindDialog1"})
        EXPECT_TRUE(w.findChild<QObject*>(other)) << other;

    // The caption list must have PageCount entries, in notebook page order.
    const QStringList captions{"Calendar", "Calculator", "Accounts", "Phone #s", "Passwords", "Address",
                               "Dates",    "To Do",      "Email",    "Notes",    "Misc.",     "Options"};
    for (int page = 0; page < TForm1::PageCount; ++page)
        EXPECT_EQ(w.TabbedNotebook1->pageCaption(page), captions[page]);

    EXPECT_EQ(w.Label5->text(), "March 1997");
    // Only the shape of the time is checked (two colons), because its digits depend on the clock
    // reading.
    EXPECT_FALSE(w.Label8->text().isEmpty());
    EXPECT_EQ(w.Label8->text().count(':'), 2) << w.Label8->text().toStdString();
}

// One logon attempt: the text typed and whether it must open the pages.
struct LogonCase
{
    const char* typed;
    bool admitted;
};

class Logon : public WindowTest, public ::testing::WithParamInterface<LogonCase>
{
};

// A match hides the panel, shows the Calendar page, whose entry field takes focus, sets help
// context 11 and empties the password box. A refusal shows "Invalid Password", keeps the panel,
// empties the box and puts focus back in it.
TEST_P(Logon, AdmitsOnlyTheExactPassword)
{
    TForm1& w = start();
    logOn(QString::fromUtf8(GetParam().typed));
    if (GetParam().admitted) {
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_FALSE(w.Panel1->isVisible());
        EXPECT_TRUE(w.TabbedNotebook1->isVisible());
        EXPECT_EQ(w.TabbedNotebook1->pageIndex(), TForm1::CalendarPage);
        EXPECT_EQ(QApplication::focusWidget(), w.CalendarEdit) << "the Calendar page passes the focus on";
        EXPECT_EQ(w.TabbedNotebook1->helpContext(), 11);
        EXPECT_TRUE(w.Edit1->text().isEmpty()) << "the password does not stay behind";
    } else {
        EXPECT_EQ(dialogs.messages, std::vector<QString>{"Invalid Password"});
        EXPECT_TRUE(w.Panel1->isVisible());
        EXPECT_FALSE(w.TabbedNotebook1->isVisible());
        EXPECT_TRUE(w.Edit1->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), w.Edit1);
    }
}

// Only an exact match passes; a change of case, a leading or trailing space, or an empty box is
// refused.
INSTANTIATE_TEST_SUITE_P(Passwords, Logon,
                         ::testing::Values(LogonCase{"marmalade", true}, LogonCase{"wrong", false},
                                           LogonCase{"Marmalade", false}, LogonCase{"marmalade ", false},
                                           LogonCase{" marmalade", false}, LogonCase{"", false}));

// What was typed at the logon, admitted or not, is not kept in the box's undo history either,
// which the box would give back once unmasked.
TEST_F(StartUp, TheLogonBoxKeepsNothingToUndo)
{
    // Each attempt is typed and submitted with Return. Unmasking the box afterwards must show
    // nothing to undo, so neither the refused text nor the accepted text can be brought back. The
    // second attempt, the built-in password, leaves the notebook on show.
    TForm1& w = start();
    for (const char* typed : {"wrong", "marmalade"}) {
        QTest::keyClicks(w.Edit1, typed);
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        w.Edit1->setEchoMode(QLineEdit::Normal);
        EXPECT_FALSE(w.Edit1->isUndoAvailable()) << typed;
        w.Edit1->setEchoMode(QLineEdit::Password);
    }
    EXPECT_TRUE(w.TabbedNotebook1->isVisible());
}

// Three refusals each give their own message, and none locks the user out; the correct fourth
// attempt still logs on.
TEST_F(StartUp, OkButtonLogsOnAndAttemptsAreUnlimited)
{
    TForm1& w = start();
    for (int attempt = 0; attempt < 3; ++attempt) {
        w.Edit1->setText("nope");
        w.BitBtn1->click();
    }
    EXPECT_EQ(dialogs.messages.size(), 3u);
    w.Edit1->setText("marmalade");
    w.BitBtn1->click();
    EXPECT_TRUE(w.TabbedNotebook1->isVisible());
}

// Return from the Calculator page re-shows the panel with an empty, focused password box, and Tab
// cannot move focus into the hidden notebook. OK on an empty box is refused. Logging back on
// restores the Calculator page, with focus on the notebook itself rather than on a control.
TEST_F(StartUp, ReturnLocksUntilThePasswordIsTypedAgainAndKeepsThePage)
{
    TForm1& w = start();
    logOn();
    clickTab(TForm1::CalculatorPage);
    w.Button28->click();
    EXPECT_TRUE(w.Panel1->isVisible());
    EXPECT_TRUE(w.Edit1->text().isEmpty()) << "nothing of the last logon is left in the password box";
    EXPECT_EQ(QApplication::focusWidget(), w.Edit1);
    QTest::keyClick(w.Edit1, Qt::Key_Tab);
    EXPECT_FALSE(w.TabbedNotebook1->isAncestorOf(QApplication::focusWidget()))
        << "no key reaches the pages behind the panel";
    w.BitBtn1->click();
    EXPECT_EQ(dialogs.messages, std::vector<QString>{"Invalid Password"}) << "OK with nothing typed opens nothing";
    EXPECT_TRUE(w.Panel1->isVisible());
    w.Edit1->setText("marmalade");
    w.BitBtn1->click();
    EXPECT_FALSE(w.Panel1->isVisible());
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), TForm1::CalculatorPage);
    EXPECT_EQ(QApplication::focusWidget(), w.TabbedNotebook1);
    EXPECT_EQ(w.TabbedNotebook1->helpContext(), 11);
}

TEST_F(StartUp, ExitClosesTheWindow)
{
    TForm1& w = start();
    w.BitBtn2->click();
    EXPECT_FALSE(w.isVisible());
}

// Until the user picks a password of their own, the panel is the only place that tells it.
TEST_F(StartUp, FirstStartTellsThePasswordWhileTheBuiltInOneIsInForce)
{
    // The hint embeds the built-in password taken from the build settings. It shows only when
    // qbxh.dat is absent or its first line equals that password exactly. In every other case the
    // label text and the password box's accessible description are both empty.
    const QString builtIn = QString::fromUtf8(quillbox::build::DefaultPassword);
    const QString hint = "First start: password " + builtIn + ". Change it on the Options page.";
    struct Case
    {
        const char* name;
        std::optional<std::string> settingsPassword; // none: no settings file yet
        bool shown;
    };
    for (const Case& c :
         {Case{"no settings file", std::nullopt, true},
          Case{"settings holding the built-in one", std::string(quillbox::build::DefaultPassword), true},
          Case{"a password of the user's", std::string("parsnip"), false},
          Case{"differing in case only", std::string("Marmalade"), false},
          Case{"the built-in one with more after it", std::string("marmalade2"), false}}) {
        SCOPED_TRACE(c.name);
        // Each case resets the form and deletes qbxh.dat before start, so a file left by an
        // earlier case cannot leak into the next.
        form.reset();
        QFile::remove(path("qbxh.dat"));
        if (c.settingsPassword)
            writeFile("qbxh.dat", dataFile({*c.settingsPassword, "", "Times New Roman", "10"}));
        TForm1& w = start();
        EXPECT_EQ(w.FirstStartLabel->isVisible(), c.shown);
        EXPECT_EQ(w.FirstStartLabel->text(), c.shown ? hint : QString());
        EXPECT_EQ(w.Edit1->accessibleDescription(), c.shown ? hint : QString()) << "read with the password box";
        EXPECT_EQ(QApplication::focusWidget(), w.Edit1);
        EXPECT_TRUE(dialogs.errors.empty());
    }
    // Once logged on, the hint is cleared from both the label and the description, and returning
    // to the panel puts it back.
    form.reset();
    QFile::remove(path("qbxh.dat"));
    startAndLogOn();
    EXPECT_TRUE(form->FirstStartLabel->text().isEmpty()) << "behind the pages nothing tells the password";
    EXPECT_TRUE(form->Edit1->accessibleDescription().isEmpty());
    form->ReturnBtn->click();
    EXPECT_EQ(form->FirstStartLabel->text(), hint) << "back on the panel";
    EXPECT_TRUE(form->FirstStartLabel->isVisible());
}

// The hint label must lie entirely between the password box and the OK button, inside the window.
// Its wrapped text, measured with the label's own font, must fit its rectangle. It takes no focus,
// yet it has an accessible name and its text reaches assistive tools.
TEST_F(StartUp, FirstStartHintFitsBetweenThePasswordBoxAndTheButtons)
{
    TForm1& w = start();
    const QRect hint = w.FirstStartLabel->geometry();
    EXPECT_GE(hint.top(), w.Edit1->geometry().bottom() + 1);
    EXPECT_LE(hint.bottom(), w.BitBtn1->geometry().top() - 1);
    EXPECT_TRUE(w.rect().contains(hint)) << "inside the window";
    const QRect needed =
        QFontMetrics(w.FirstStartLabel->font())
            .boundingRect(QRect(0, 0, hint.width(), 1000), Qt::TextWordWrap, w.FirstStartLabel->text());
    EXPECT_LE(needed.height(), hint.height()) << "every line of the text is on show";
    EXPECT_LE(needed.width(), hint.width());
    EXPECT_EQ(w.FirstStartLabel->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(w.FirstStartLabel->accessibleName().isEmpty());
    EXPECT_TRUE(everythingTold(accessible(w.FirstStartLabel)).contains(w.FirstStartLabel->text()));
}

// The --help output must say where the first password is shown, name that password and mention the
// Options page.
TEST(CommandLineHelp, TellsWhereTheFirstPasswordIsShown)
{
    const QString help = quillbox::app::readCommandLine({"quillbox", "--help"}).output;
    EXPECT_TRUE(help.contains("under the password box")) << help.toStdString();
    EXPECT_TRUE(help.contains(QString::fromUtf8(quillbox::build::DefaultPassword)));
    EXPECT_TRUE(help.contains("Options page"));
}

// Help from the panel opens topic 55 in quillbox.hlp, and F1 in the password box gives the same
// topic.
TEST_F(StartUp, HelpOpensTheLogonTopicFromThePanel)
{
    TForm1& w = start();
    w.BitBtn3->click();
    ASSERT_EQ(dialogs.helpTopics, std::vector<int>{55});
    EXPECT_EQ(dialogs.helpFiles.front(), "quillbox.hlp");
    EXPECT_EQ(pressF1(), 55) << "F1 in the password box";
}

TEST_F(StartUp, HelpTopicsFollowThePageOfTheFocusedControl)
{
    TForm1& w = start();
    logOn();
    EXPECT_EQ(pressF1(), 11) << "the Calendar page's entry field";
    clickTab(TForm1::CalculatorPage);
    // After a tab click the notebook itself holds focus, so its page decides the topic.
    EXPECT_EQ(pressF1(), 22) << "the notebook itself, after a tab click";

    struct Case
    {
        int page;
        QWidget* control;
        int topic;
    };
    // The cases visit pages out of order and end back on the Calculator, so a topic left over from
    // the previous page would show as a mismatch.
    for (const Case& c :
         {Case{2, w.AccountsMemo, 33}, Case{7, w.MiscMemo, 33}, Case{8, w.Memo1, 55}, Case{9, w.Memo2, 66},
          Case{10, w.Memo3, 77}, Case{11, w.ReturnButton, 44}, Case{1, w.edtExpression, 22}}) {
        clickTab(c.page);
        c.control->setFocus();
        EXPECT_EQ(pressF1(), c.topic) << "page " << c.page;
    }
}

} // namespace

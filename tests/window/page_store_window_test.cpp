// SPDX-License-Identifier: GPL-3.0-or-later
// Text pages kept in their files: saving on leaving, Save and Return, loading on every
// selection, refused saves, and the help context that navigation sets.
#include "app/page_table.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QThread>

#include <unistd.h>

namespace {

// Tab indices of the two text pages most tests use; the checks below show Accounts kept in
// qbxa.dat and Phones in qbxb.dat.
constexpr int Accounts = 2;
constexpr int Phones = 3;

class TextPages : public WindowTest
{
protected:
    // Types at the end of the memo; a line break is typed as the Return key.
    void typeInto(ui::Memo* memo, const QString& text)
    {
        // With the focus and the cursor at the end, the keys reach the memo and add to any loaded
        // text instead of landing where the cursor stood.
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        // A leading break yields an empty first piece, so "\ndad" types Return and then "dad"
        // after the text already there.
        const QStringList lines = text.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(memo, Qt::Key_Return);
            QTest::keyClicks(memo, lines[i]);
        }
    }

    // Resolves the name through the fixture's path(), so it checks the folder the window reads and
    // writes.
    bool exists(const QString& name) const { return QFileInfo::exists(path(name)); }
};

TEST_F(TextPages, LeavingAChangedPageWritesItAndAnUnchangedOneNothing)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    typeInto(w.AccountsMemo, "bank 1234");
    clickTab(Phones);
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"bank 1234"}));
    EXPECT_FALSE(w.AccountsMemo->changed());

    // Phones was only visited and never typed in, so leaving it for the Calendar must create no
    // file for it.
    clickTab(TForm1::CalendarPage);
    EXPECT_FALSE(exists("qbxb.dat")) << "an unchanged page is not written";
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(TextPages, LoadingMarksAPageChangedUnlessTheFileIsEmpty)
{
    // A file of three lines, one of them empty, next to an empty one, so both sides of the rule
    // are checked: the first loads as changed, the second does not.
    writeFile("qbxa.dat", dataFile({"one", "", "three"}));
    writeFile("qbxb.dat", {});
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    EXPECT_EQ(w.AccountsMemo->lines(), (QStringList{"one", "", "three"}));
    EXPECT_TRUE(w.AccountsMemo->changed());
    EXPECT_EQ(w.TabbedNotebook1->helpContext(), 33);
    clickTab(Phones);
    // The loaded page counts as changed, so leaving it writes the file again; the bytes match what
    // was read, so nothing is lost.
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"one", "", "three"})) << "a visit rewrites the same bytes";
    EXPECT_FALSE(w.PhonesMemo->changed());
    EXPECT_TRUE(w.PhonesMemo->lines().isEmpty());
}

TEST_F(TextPages, SelectingThePageOnShowReadsItsFileAgain)
{
    writeFile("qbxa.dat", dataFile({"saved"}));
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    typeInto(w.AccountsMemo, "unsaved");
    // Clicking the tab already on show reloads qbxa.dat over the typed text without saving it
    // first.
    clickTab(Accounts);
    EXPECT_EQ(w.AccountsMemo->lines(), QStringList{"saved"});
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"saved"})) << "no save comes first";

    clickTab(Phones);
    typeInto(w.PhonesMemo, "kept");
    // Phones has no file, so there is nothing to reload and the typed text stays.
    clickTab(Phones);
    EXPECT_EQ(w.PhonesMemo->lines(), QStringList{"kept"}) << "a page without a file keeps its text";
}

TEST_F(TextPages, SaveAndReturnWriteThePageOnShow)
{
    TForm1& w = startAndLogOn();
    clickTab(Phones);
    typeInto(w.PhonesMemo, "mum\n555 0101");
    // Button4 writes the Phones page and clears its changed mark; Button16 below writes it and
    // then shows Panel1 while Phones stays selected behind it.
    w.Button4->click();
    EXPECT_EQ(fileBytes("qbxb.dat"), dataFile({"mum", "555 0101"}));
    EXPECT_FALSE(w.PhonesMemo->changed());

    typeInto(w.PhonesMemo, "\ndad");
    w.Button16->click();
    EXPECT_EQ(fileBytes("qbxb.dat"), dataFile({"mum", "555 0101", "dad"}));
    EXPECT_TRUE(w.Panel1->isVisible());
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Phones);

    // An empty page is saved as an empty file.
    logOn();
    w.PhonesMemo->selectAll();
    QTest::keyClick(w.PhonesMemo, Qt::Key_Delete);
    w.Button4->click();
    EXPECT_TRUE(exists("qbxb.dat"));
    EXPECT_TRUE(fileBytes("qbxb.dat").isEmpty());
}

TEST_F(TextPages, ReturnOnAPageWithoutAFileSavesNothing)
{
    TForm1& w = startAndLogOn();
    // Calendar, Calculator and Options have no page file; Return must still lock each one, and the
    // logon opens the way to the next.
    for (int page : {TForm1::CalendarPage, TForm1::CalculatorPage, TForm1::OptionsPage}) {
        clickTab(page);
        w.ReturnButton->click();
        EXPECT_TRUE(w.Panel1->isVisible());
        logOn();
    }
    // An empty list shows that no data file matching these names was created by any Return.
    EXPECT_EQ(QDir(path(".")).entryList({"qbx[a-f].dat", "qbx[i-k].dat"}, QDir::Files), QStringList{});
}

TEST_F(TextPages, ArrowKeysWrapAndSaveAndLoad)
{
    writeFile("qbxk.dat", dataFile({"misc"}));
    TForm1& w = startAndLogOn();
    clickTab(TForm1::OptionsPage);
    // Right from Options, the last tab, wraps round to the Calendar, the first one.
    QTest::keyClick(w.TabbedNotebook1, Qt::Key_Right);
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), TForm1::CalendarPage);
    // The Calendar page passes the focus on to its entry; the tabs take arrow keys again once
    // they have the focus back.
    w.TabbedNotebook1->setFocus();
    // The first Left wraps from the Calendar to Options; the second goes one tab further to
    // LastTextPage, whose file qbxk.dat Memo3 shows.
    QTest::keyClick(w.TabbedNotebook1, Qt::Key_Left);
    QTest::keyClick(w.TabbedNotebook1, Qt::Key_Left);
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), TForm1::LastTextPage);
    EXPECT_EQ(w.Memo3->lines(), QStringList{"misc"});
    w.Memo3->setLines({"changed"});
    // The focus goes back to the tabs so that the arrow changes the page instead of reaching the
    // memo; leaving the changed page writes qbxk.dat.
    w.TabbedNotebook1->setFocus();
    QTest::keyClick(w.TabbedNotebook1, Qt::Key_Right);
    EXPECT_EQ(fileBytes("qbxk.dat"), dataFile({"changed"}));
}

// The memo keeps the Tab key (a page's text may hold tabs); Shift+Tab leaves it for the tabs and
// goes on to the page's buttons from the bottom; from Save on, Tab walks them top to bottom.
TEST_F(TextPages, TabKeyWalksEachPagesButtonsTopToBottom)
{
    TForm1& w = startAndLogOn();
    for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page) {
        const quillbox::app::PageFacts& facts = quillbox::app::PageTable[page];
        clickTab(page);
        w.pageMemo(page)->setFocus();
        QTest::keyClick(w.pageMemo(page), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), w.TabbedNotebook1) << facts.caption;
        // A second Shift+Tab from the tabs lands on the page's back button, the last of its
        // buttons.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), w.*facts.back.member) << facts.caption;

        (w.*facts.text.save.member)->setFocus();
        // Members of TForm1 in the expected Tab order after Save; each Tab must move the focus to
        // the next one.
        for (ui::Button* TForm1::*next :
             {facts.text.find.member, facts.text.sort.member, facts.text.history.member, facts.back.member}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), w.*next) << facts.caption;
        }
    }
}

TEST_F(TextPages, HelpContextFollowsTheSelectedPage)
{
    writeFile("qbxj.dat", dataFile({"note"}));
    TForm1& w = startAndLogOn();
    struct Step
    {
        int page;
        int context;
    };
    // A text page without a file leaves the context as the page before set it.
    for (const Step& step : {Step{1, 22}, Step{2, 22}, Step{11, 44}, Step{9, 33}, Step{0, 11}, Step{10, 11}}) {
        clickTab(step.page);
        EXPECT_EQ(w.TabbedNotebook1->helpContext(), step.context) << "page " << step.page;
    }
    clickTab(TForm1::CalendarPage);
    // Selecting the Calendar passes the focus on to its entry.
    EXPECT_EQ(QApplication::focusWidget(), w.CalendarEdit);
}

TEST_F(TextPages, RefusedSavesKeepTheUserOnThePageWithNothingLost)
{
    TForm1& w = startAndLogOn();
    writeFile("qbxa.dat", dataFile({"old"}));
    clickTab(Accounts);

    struct Case
    {
        QStringList lines;
        QString message;
    };
    // One byte over the 255-byte line limit the message gives.
    const QString tooLong = QString(256, 'x');
    for (const Case& c :
         {Case{{"fine", tooLong},
               "Cannot save the page Accounts: its line 2 is longer than the 255 bytes a line can hold (accented and "
               "non-Latin letters take two to four bytes each). Break it into shorter lines, then save again."},
          // 128 letters of two bytes each: fewer letters than 255, but more bytes.
          Case{{QString(128, QChar(0x00e9))},
               "Cannot save the page Accounts: its line 1 is longer than the 255 bytes a line can hold (accented and "
               "non-Latin letters take two to four bytes each). Break it into shorter lines, then save again."},
          Case{{QString(QChar(0x08))},
               "Cannot save the page Accounts: its line 1 holds a control character that cannot be stored. Remove "
               "it, then save again."},
          Case{QStringList(200, QString(200, 'y')),
               "Cannot save the page Accounts: it holds more than the 32,758 bytes of text a page can hold, and could "
               "not be read back. Move some of it to another page, then save again."}}) {
        // Cleared for each case, so that the counts of one, two and three errors below belong to
        // this case alone.
        dialogs.errors.clear();
        w.AccountsMemo->setLines(c.lines);
        clickTab(Phones);
        // Leaving the page tries to save it; the refusal must show only its own message.
        ASSERT_EQ(dialogs.errors, std::vector<QString>{c.message});
        EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Accounts) << "the user stays on the page";
        EXPECT_TRUE(w.AccountsMemo->changed());
        EXPECT_EQ(w.AccountsMemo->lines(), c.lines);
        EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"old"}));

        // Return locks all the same: the error shows, the text waits behind the panel, and the
        // same page and error come back after the logon.
        w.Button14->click();
        EXPECT_TRUE(w.Panel1->isVisible()) << "Return locks even when its save fails";
        EXPECT_EQ(dialogs.errors, std::vector<QString>(2, c.message));
        EXPECT_EQ(w.AccountsMemo->lines(), c.lines);
        logOn();
        EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Accounts);
        EXPECT_EQ(dialogs.errors, std::vector<QString>(3, c.message));
        EXPECT_TRUE(w.AccountsMemo->changed());
        EXPECT_EQ(w.AccountsMemo->lines(), c.lines);
        EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"old"}));
    }
    // A line of exactly 255 bytes, with a character of several bytes at its end, is kept.
    const QString full = QString(253, 'z') + QChar(0x00e9);
    w.AccountsMemo->setLines({full, "\ttab"});
    w.SaveMemoBtn->click();
    // Selecting the page on show rereads the file, so this compares the text that was saved and
    // read back.
    clickTab(Accounts);
    EXPECT_EQ(w.AccountsMemo->lines(), (QStringList{full, "\ttab"}));
}

// Files written elsewhere that the memo cannot show whole: only looking at them, then leaving
// the page, Return or closing, leaves each exactly as it is, and never traps the user.
TEST_F(TextPages, APageOnlyLookedAtIsNeverWritten)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[]{
        {"a zero byte after line 1", dataFile({"first"}) + QByteArray(1, '\0') + dataFile({"second", "third"})},
        {"a line of 256 bytes", dataFile({std::string(256, 'a'), "next"})},
        // 200 bytes of a single-byte code page are more than 255 bytes of UTF-8.
        {"a single-byte line that grows in UTF-8", dataFile({std::string(200, '\xe9')})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("qbxa.dat", c.bytes);
        TForm1& w = startAndLogOn();
        clickTab(Accounts);
        // The loaded page counts as changed, but the save that follows must still leave these
        // bytes as they are.
        EXPECT_TRUE(w.AccountsMemo->changed()) << "a loaded page counts as changed";
        clickTab(Phones);
        EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Phones) << "the page can be left";
        clickTab(Accounts);
        w.SaveMemoBtn->click();
        EXPECT_FALSE(w.AccountsMemo->changed());
        clickTab(Accounts);
        w.Button14->click();
        logOn();
        w.close();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(fileBytes("qbxa.dat"), c.bytes);
        EXPECT_TRUE(dialogs.errors.empty());
        EXPECT_TRUE(dialogs.questions.empty());
        // Destroys this window, so the next case starts a fresh one that reads its own file.
        form.reset();
    }
}

// Records whether the logon panel covered the pages when each error box showed.
class PanelWatchingDialogs : public RecordingDialogs
{
public:
    // Holds the fixture's pointer rather than the window, so it can be made before the window
    // exists and reads whichever window is current when an error shows.
    explicit PanelWatchingDialogs(const std::unique_ptr<TForm1>& form) : form_(form) {}
    void error(const QString& text) override
    {
        RecordingDialogs::error(text);
        // One entry for each error, in order, true when Panel1 was visible at the time.
        panelUp.push_back(form_->Panel1->isVisible());
    }
    std::vector<bool> panelUp;

private:
    const std::unique_ptr<TForm1>& form_;
};

TEST_F(TextPages, ReturnShowsTheErrorOfAPageThatCannotBeSavedOnlyOnceLocked)
{
    PanelWatchingDialogs watching(form);
    const ui::ScopedDialogs scoped(watching);
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    // A line of 300 bytes, over the 255-byte limit, so the save that Return runs is refused.
    w.AccountsMemo->setLines({QString(300, 'x')});
    w.Button14->click();
    // Exactly one error box, shown only once the panel covered the page.
    EXPECT_EQ(watching.panelUp, std::vector<bool>{true}) << "a passer-by never sees the page behind the box";
    EXPECT_TRUE(w.AccountsMemo->changed());
}

TEST_F(TextPages, DirectoryInPlaceOfThePageFileIsReportedWithNothingLost)
{
    TForm1& w = startAndLogOn();
    // A directory where the page file should be: it exists but cannot be read, nor replaced.
    ASSERT_TRUE(QDir(path(".")).mkdir("qbxa.dat"));
    clickTab(Accounts);
    EXPECT_EQ(dialogs.errors, std::vector<QString>{"Cannot open file qbxa.dat."});
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Accounts) << "a failed load still shows the page";
    EXPECT_EQ(w.TabbedNotebook1->helpContext(), 33);

    typeInto(w.AccountsMemo, "precious");
    w.SaveMemoBtn->click();
    // The save fails too; the typed text stays in the memo and still counts as changed.
    EXPECT_EQ(dialogs.errors.back(), "Cannot create file qbxa.dat.");
    EXPECT_TRUE(w.AccountsMemo->changed());
    EXPECT_EQ(w.AccountsMemo->lines(), QStringList{"precious"});
}

TEST_F(TextPages, ReadOnlyPageFileIsLeftAloneBySave)
{
    TForm1& w = startAndLogOn();
    writeFile("qbxb.dat", dataFile({"locked"}));
    // With read permission alone for the owner, the save cannot replace the file.
    QFile::setPermissions(path("qbxb.dat"), QFile::ReadOwner);
    clickTab(Phones);
    typeInto(w.PhonesMemo, "more");
    w.Button4->click();
    EXPECT_EQ(dialogs.errors.back(), "Cannot create file qbxb.dat.");
    EXPECT_EQ(fileBytes("qbxb.dat"), dataFile({"locked"}));
    EXPECT_TRUE(w.PhonesMemo->changed());
}

TEST_F(TextPages, PageFileLargerThanCanBeReadIsReportedWithNothingLost)
{
    TForm1& w = startAndLogOn();
    // One byte more than the 32,758 a page can hold, so reading it fails.
    writeFile("qbxc.dat", QByteArray(32759, 'a'));
    w.PasswordsMemo->setLines({"typed"});
    // Selecting page 4 tries to load qbxc.dat; the load fails, and the typed text and the page
    // stay.
    clickTab(4);
    EXPECT_EQ(dialogs.errors.back(), "Text greater than 32K.");
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), 4);
    EXPECT_EQ(w.PasswordsMemo->lines(), QStringList{"typed"});
}

TEST_F(TextPages, ReadOnlyDirectoryRefusesTheSave)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root; the directory-as-file case covers the failure";
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    typeInto(w.AccountsMemo, "text");
    // The folder loses its write bit, so no file can be created in it.
    QFile::setPermissions(path("."), QFile::ReadOwner | QFile::ExeOwner);
    w.SaveMemoBtn->click();
    // Put back right after the click, so later writes into the folder work again.
    QFile::setPermissions(path("."), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(dialogs.errors.back(), "Cannot create file qbxa.dat.");
    EXPECT_TRUE(w.AccountsMemo->changed());
}

TEST_F(TextPages, ClosingSavesThePageOnShowAndStaysOpenIfThatFails)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    typeInto(w.AccountsMemo, "closing");
    // A directory in place of the Phones file; it must not matter while Accounts is the page on
    // show.
    ASSERT_TRUE(QDir(path(".")).mkdir("qbxb.dat"));
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"closing"}));

    // A new window for the second half, where the page on show can no longer be saved.
    start();
    logOn();
    clickTab(Phones);
    // Selecting Phones already reported that qbxb.dat could not be opened; clearing leaves only
    // the error from closing.
    dialogs.errors.clear();
    typeInto(form->PhonesMemo, "unsaved");
    form->close();
    // The failed save keeps the window open, so the unsaved text is not lost.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(dialogs.errors, std::vector<QString>{"Cannot create file qbxb.dat."});
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Find and Sort on the text pages, on the real main window.
#include "ui/button.h"
#include "ui/find_dialog.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>

namespace {

// Tests Find Next and Sort on the text pages of the real main window. The FindSort fixture presses
// Find Next the way a user would: it sets the dialog's text and clicks the button. Find state is
// shared across presses. FindPage records which page's Find button opened the dialog. The memo
// selection sets where the next search starts. With All pages ticked, Find changes the page on
// show, saving each changed page it leaves, and moves FindPage along. Other tests check the
// dialog's 255-byte text limit, its placement through besideWindow, locale-aware and stable Sort,
// and that a sorted page is saved on leaving it. The constants give notebook indexes for the pages
// used.
constexpr int Calendar = 0;
constexpr int Accounts = 2;
constexpr int Phones = 3;
constexpr int Dates = 6;
constexpr int Notes = 9;

// Adds helpers that drive the find dialog and read a memo's selection, on top of the window
// fixture.
class FindSort : public WindowTest
{
protected:
    // Presses Find Next in the find dialog with this search text.
    void findNext(const QString& text)
    {
        // The text is set first, then the button is found by its caption and clicked, as a user
        // would press it.
        form->FindDialog1->setFindText(text);
        for (QPushButton* button : form->FindDialog1->findChildren<QPushButton*>())
            if (button->text() == "&Find Next")
                return button->click();
        // If no button has that caption, the helper fails and ends; the calling test goes on.
        FAIL() << "no Find Next button";
    }

    static QString selectedText(const ui::Memo* memo)
    {
        // QTextCursor::selectedText marks line breaks with U+2029, so they become '\n' for
        // comparison with plain strings.
        return memo->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n');
    }
};

TEST_F(FindSort, FindNextGoesOnToTheNextOccurrenceAndThenRoundToTheFirst)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    // Three occurrences on two lines, with lines between that hold none.
    w.AccountsMemo->setLines({"a cat, two cats", "", "no dog", "cat"});
    // The cursor is set without a selection, and a cursor alone makes the search start from the
    // top, so the first press finds position 2.
    w.AccountsMemo->setSelStart(20);
    w.FindButton->click();
    EXPECT_TRUE(w.FindDialog1->isVisible());
    EXPECT_EQ(w.FindPage, Accounts);

    struct Press
    {
        int start, length; // the selection after the press; length 0: "Text not found."
    };
    // Positions count a line break as two characters. After the last occurrence the message
    // comes once and the selection goes, so the press after it finds the first again.
    const Press presses[] = {{2, 3}, {11, 3}, {27, 3}, {30, 0}, {2, 3}, {11, 3}};
    for (std::size_t i = 0; i < std::size(presses); ++i) {
        const Press& p = presses[i];
        dialogs.messages.clear();
        findNext("cat");
        EXPECT_EQ(w.AccountsMemo->selStart(), p.start) << "press " << i;
        EXPECT_EQ(w.AccountsMemo->selLength(), p.length) << "press " << i;
        if (p.length > 0) {
            EXPECT_EQ(selectedText(w.AccountsMemo), "cat") << "press " << i;
            EXPECT_TRUE(dialogs.messages.empty()) << "press " << i;
            EXPECT_EQ(w.focusWidget(), w.AccountsMemo) << "press " << i;
        } else {
            EXPECT_EQ(dialogs.messages, std::vector<QString>{"Text not found."}) << "press " << i;
        }
    }
    EXPECT_EQ(w.FindDialog1->findText(), "cat") << "the find text stays in the dialog";

    // A text that would run on into the next line is not found, nor is an empty one.
    for (const char* missing : {"cats no", "cats\n", ""}) {
        dialogs.messages.clear();
        findNext(missing);
        EXPECT_EQ(dialogs.messages, std::vector<QString>{"Text not found."}) << missing;
    }
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(FindSort, FindNextStartsAfterTheSelectionOrAtTheTop)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    w.AccountsMemo->setLines({"a cat, two cats", "", "no dog", "cat"});
    w.FindButton->click();

    struct Case
    {
        const char* name;
        int selStart, selLength; // what the user selected before pressing Find Next
        int found;               // where the match selected starts; -1: not found
    };
    for (const Case& c : {
             Case{"a cursor without a selection", 20, 0, 2},
             Case{"a cursor after the last occurrence", 30, 0, 2},
             Case{"a selection ending inside an occurrence", 0, 3, 11},
             Case{"a selection ending just before one", 0, 2, 2},
             Case{"a selection up to the end of a line", 12, 3, 27},
             Case{"a selection across a line break", 14, 5, 27},
             Case{"a selection ending inside the last one", 25, 3, -1},
         }) {
        w.AccountsMemo->setSelStart(c.selStart);
        w.AccountsMemo->setSelLength(c.selLength);
        dialogs.messages.clear();
        findNext("cat");
        if (c.found >= 0) {
            EXPECT_TRUE(dialogs.messages.empty()) << c.name;
            EXPECT_EQ(w.AccountsMemo->selStart(), c.found) << c.name;
            EXPECT_EQ(w.AccountsMemo->selLength(), 3) << c.name;
        } else {
            EXPECT_EQ(dialogs.messages, std::vector<QString>{"Text not found."}) << c.name;
            // On a miss, the selection collapses to a cursor at the end of the old selection.
            EXPECT_EQ(w.AccountsMemo->selStart(), c.selStart + c.selLength) << c.name << ": the cursor stays";
            EXPECT_EQ(w.AccountsMemo->selLength(), 0) << c.name;
        }
    }
}

TEST_F(FindSort, MatchCaseDecidesWhetherUpperAndLowerCaseDiffer)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    w.AccountsMemo->setLines({"Café crème", "CAFÉ NOIR", "Σοφία, σοφός", "\U0001041Fdeseret"});
    w.FindButton->click();
    EXPECT_TRUE(w.FindDialog1->matchCase()) << "ticked until the user clears it";

    struct Case
    {
        const char* text;
        bool matchCase;
        int found; // where the match starts; -1: "Text not found."
    };
    for (const Case& c : {
             Case{"Café", true, 0},
             Case{"CAFÉ", true, 12},
             Case{"café", true, -1},
             Case{"cafÉ", true, -1},
             Case{"CAFÉ", false, 0},
             Case{"café noir", false, 12},
             Case{"Crème", false, 5},
             Case{"σοφία", true, -1},
             Case{"σοφία", false, 23},
             Case{"ΣΟΦΌΣ", false, 30},
             Case{"\U00010447DESERET", false, 37},
             Case{"\U00010447deseret", true, -1},
             Case{"", false, -1},
         }) {
        const QString text = QString::fromUtf8(c.text);
        w.FindDialog1->setMatchCase(c.matchCase);
        // Each case searches from the top, so earlier matches do not move the start.
        w.AccountsMemo->setSelStart(0);
        dialogs.messages.clear();
        findNext(text);
        const std::string name = c.text + std::string(c.matchCase ? " matching case" : " ignoring case");
        if (c.found >= 0) {
            EXPECT_TRUE(dialogs.messages.empty()) << name;
            EXPECT_EQ(w.AccountsMemo->selStart(), c.found) << name;
            // The selection length is in UTF-16 units, the same as QString::size of the search
            // text.
            EXPECT_EQ(w.AccountsMemo->selLength(), text.size()) << name;
            EXPECT_EQ(selectedText(w.AccountsMemo).compare(text, Qt::CaseInsensitive), 0) << name;
        } else {
            EXPECT_EQ(dialogs.messages, std::vector<QString>{"Text not found."}) << name;
            EXPECT_EQ(w.AccountsMemo->selLength(), 0) << name;
        }
    }
}

TEST_F(FindSort, TheOptionsAreReachedByTheKeyboardAndNamedForScreenReaders)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    w.FindButton->click();
    w.FindDialog1->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w.FindDialog1; }));
    auto* edit = w.FindDialog1->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);

    struct Option
    {
        const char* name;
        Qt::Key accessKey;
        // A pointer to the dialog's getter, so one loop can read the state of either box.
        bool (ui::FindDialog::*ticked)() const;
        bool initially;
    };
    // The Tab key goes from the find text through the options in this order, then to Find Next.
    QWidget* before = edit;
    for (const Option& o : {
             Option{"Match case", Qt::Key_M, &ui::FindDialog::matchCase, true},
             Option{"All pages", Qt::Key_A, &ui::FindDialog::allPages, false},
         }) {
        QCheckBox* box = nullptr;
        // Boxes are picked by the name a screen reader gets, not by object name or position.
        for (QCheckBox* candidate : w.FindDialog1->findChildren<QCheckBox*>())
            if (accessible(candidate)->text(QAccessible::Name) == o.name)
                box = candidate;
        ASSERT_TRUE(box) << o.name << ": no check box of that name for screen readers";
        EXPECT_EQ((w.FindDialog1->*o.ticked)(), o.initially) << o.name;
        // Focus starts on the widget before the box, so a single Tab must land on the box itself.
        before->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), box) << o.name << ": the Tab key comes to it";
        // The access key presses the box as a click would, which lets go of it a moment later.
        edit->setFocus();
        QTest::keyClick(edit, o.accessKey, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return (w.FindDialog1->*o.ticked)() != o.initially; }))
            << o.name << ": its access key turns it over";
        // The access key also moves focus to the box, so the Space press below acts on it.
        EXPECT_EQ(QApplication::focusWidget(), box) << o.name;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ((w.FindDialog1->*o.ticked)(), o.initially) << o.name << ": Space turns it back";
        before = box;
    }
    // One Tab past the last box must reach the Find Next button, ending the tab order.
    before->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "&Find Next");
}

TEST_F(FindSort, FindOnAnEmptyPageDoesNothing)
{
    TForm1& w = startAndLogOn();
    clickTab(Phones);
    // Button9 is the Phones page's Find button, as the FindPage check in the next test shows.
    w.Button9->click();
    findNext("anything");
    // An empty page gives no "Text not found." message at all, unlike a page with text.
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(w.PhonesMemo->selLength(), 0);
}

TEST_F(FindSort, FindSearchesThePageWhoseFindButtonWasPressed)
{
    TForm1& w = startAndLogOn();
    clickTab(Phones);
    w.PhonesMemo->setLines({"mum 555 0101"});
    w.Button9->click();
    clickTab(Dates);
    w.DatesMemo->setLines({"dad's birthday"});
    // FindPage stays on the page whose button opened the dialog, even after Dates is put on show.
    EXPECT_EQ(w.FindPage, Phones);

    findNext("dad");
    EXPECT_EQ(dialogs.messages, std::vector<QString>{"Text not found."}) << "page 3 is searched, not page 6";
    // The match is on Phones, which is not on show. It cannot take focus, so that error comes
    // instead, and nothing stays selected.
    findNext("mum");
    EXPECT_EQ(dialogs.errors, std::vector<QString>{"Cannot focus a disabled or invisible window."});
    EXPECT_EQ(w.PhonesMemo->selLength(), 0) << "nothing is selected";
    EXPECT_EQ(w.DatesMemo->selLength(), 0);
}

TEST_F(FindSort, AllPagesGoesOnThroughTheFollowingPagesRoundToWhereItBegan)
{
    writeFile("qbxb.dat", dataFile({"call the bank"}));
    writeFile("qbxd.dat", dataFile({"no match here"}));
    writeFile("qbxj.dat", dataFile({"", "BANK", "my bank"}));
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    // Typed and not yet saved: the page on show is searched as it stands.
    w.AccountsMemo->setLines({"bank a", "bank b"});
    w.FindButton->click();
    w.FindDialog1->setAllPages(true);

    struct Press
    {
        int page, start; // the page on show after the press and where the match selected starts
    };
    // Phones holds "call the bank", where "bank" starts at 9. The Notes file has an empty line,
    // then "BANK" at 2 to 5, then "my bank" starting at 8, so its lowercase "bank" starts at 11.
    const Press presses[] = {
        {Accounts, 0}, {Accounts, 8}, // the Find page first
        {Phones, 9},                  // then the pages after it; Accounts is saved as it is left
        {Notes, 11},                  // Match case passes over BANK
        {Accounts, 0},                // round past the last page to the first
        {Accounts, 8},
    };
    for (std::size_t i = 0; i < std::size(presses); ++i) {
        const Press& p = presses[i];
        findNext("bank");
        ui::Memo* memo = w.pageMemo(p.page);
        EXPECT_EQ(w.TabbedNotebook1->pageIndex(), p.page) << "press " << i;
        EXPECT_EQ(w.FindPage, p.page) << "press " << i << ": the next press goes on from there";
        EXPECT_EQ(memo->selStart(), p.start) << "press " << i;
        EXPECT_EQ(selectedText(memo), "bank") << "press " << i;
        EXPECT_EQ(w.focusWidget(), memo) << "press " << i;
        // The third press is the first to leave Accounts, so the typed text is on disk from then
        // on.
        if (i == 2) {
            EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"bank a", "bank b"}));
        }
    }
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(fileBytes("qbxb.dat"), dataFile({"call the bank"})) << "a page only visited is not written";
    EXPECT_EQ(fileBytes("qbxj.dat"), dataFile({"", "BANK", "my bank"}));
}

TEST_F(FindSort, AllPagesBeginsWhereTheFindPageStandsAndEndsAboveIt)
{
    writeFile("qbxa.dat", dataFile({"cat one"}));
    writeFile("qbxe.dat", dataFile({"a cat", "cat"}));
    TForm1& w = startAndLogOn();

    struct Case
    {
        const char* name;
        const char* text;
        bool matchCase;
        int selStart, selLength; // selected on the Find page, Dates
        int onShow;              // the page the user then goes to
        int page, found;         // where the match is selected
    };
    // The Dates page holds "a cat" and "cat", so the second "cat" starts at 7. A selection of 2,3
    // ends at 5 and finds 7. A selection of 7,3 ends at 10, past the last match, so the search
    // goes through the pages after Dates and round to Accounts at 0. Searching for "a cat" from 5
    // wraps to the top of Dates itself, at 0.
    for (const Case& c : {
             Case{"after the first occurrence", "cat", true, 2, 3, Dates, Dates, 7},
             Case{"after the last one: the pages after it, round the nine", "cat", true, 7, 3, Dates, Accounts, 0},
             Case{"a cursor without a selection: from the top", "cat", true, 7, 0, Dates, Dates, 2},
             Case{"only the part above the selection holds it", "a cat", true, 2, 3, Dates, Dates, 0},
             Case{"ignoring case", "CAT ONE", false, 2, 3, Dates, Accounts, 0},
             Case{"the Find page not on show: read again, from its top", "cat", true, 7, 3, Calendar, Dates, 2},
             Case{"another page on show is searched in its turn", "one", true, 7, 3, Accounts, Accounts, 4},
         }) {
        clickTab(Dates);
        // Button18 opens Find for Dates, and each case opens it afresh so FindPage is Dates again.
        w.Button18->click();
        w.FindDialog1->setAllPages(true);
        w.FindDialog1->setMatchCase(c.matchCase);
        w.DatesMemo->setSelStart(c.selStart);
        w.DatesMemo->setSelLength(c.selLength);
        if (c.onShow != Dates)
            clickTab(c.onShow);
        findNext(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(w.TabbedNotebook1->pageIndex(), c.page) << c.name;
        EXPECT_EQ(w.pageMemo(c.page)->selStart(), c.found) << c.name;
        EXPECT_EQ(selectedText(w.pageMemo(c.page)).compare(text, Qt::CaseInsensitive), 0) << c.name;
    }
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(FindSort, AllPagesStaysOnAPageThatCannotBeSavedWithItsError)
{
    writeFile("qbxb.dat", dataFile({"the bank"}));
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    // One line of 256 single-byte letters is one byte over the limit, so the page cannot be saved.
    const QStringList tooLong{QString(256, 'x')};
    w.AccountsMemo->setLines(tooLong);
    w.FindButton->click();
    w.FindDialog1->setAllPages(true);
    findNext("bank");
    EXPECT_EQ(dialogs.errors,
              std::vector<QString>{"Cannot save the page Accounts: its line 1 is longer than the 255 bytes a line can "
                                   "hold (accented and non-Latin letters take two to four bytes each). Break it into "
                                   "shorter lines, then save again."});
    EXPECT_TRUE(dialogs.messages.empty());
    // With the save refused, All pages does not move on: page, FindPage, text and changed state
    // all stay as they were.
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Accounts);
    EXPECT_EQ(w.FindPage, Accounts);
    EXPECT_EQ(w.AccountsMemo->lines(), tooLong);
    EXPECT_TRUE(w.AccountsMemo->changed());
    EXPECT_FALSE(QFile::exists(path("qbxa.dat")));

    // Once the page can be saved, the same search goes on to the match.
    w.AccountsMemo->setLines({"short"});
    findNext("bank");
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Phones);
    EXPECT_EQ(w.PhonesMemo->selStart(), 4);
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"short"}));
    EXPECT_EQ(dialogs.errors.size(), 1U);
}

TEST_F(FindSort, AllPagesSaysTextNotFoundOnceWhenNoPageHoldsIt)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    w.FindButton->click();
    w.FindDialog1->setAllPages(true);
    findNext("bank");
    EXPECT_EQ(dialogs.messages, std::vector<QString>{"Text not found."}) << "every page empty";

    // Files written while the dialog is open are read by the next press.
    writeFile("qbxb.dat", dataFile({"bank"}));
    writeFile("qbxk.dat", dataFile({"Bank"}));
    w.AccountsMemo->setLines({"nothing"});
    struct Case
    {
        const char* text;
        bool matchCase;
    };
    // Each case misses for its own reason. "vault" is in no page. With Match case ticked, "BANK"
    // fits neither "bank" nor "Bank". The other two cannot match: one crosses a line break, and
    // the last is empty.
    for (const Case& c : {Case{"vault", false}, Case{"BANK", true}, Case{"bank\n", false}, Case{"", false}}) {
        dialogs.messages.clear();
        w.FindDialog1->setMatchCase(c.matchCase);
        findNext(c.text);
        EXPECT_EQ(dialogs.messages, std::vector<QString>{"Text not found."}) << c.text;
        EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Accounts) << c.text;
        EXPECT_EQ(w.FindPage, Accounts) << c.text;
    }
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_TRUE(w.AccountsMemo->changed());
    // Accounts stays on show throughout, so its changed text is never saved.
    EXPECT_FALSE(QFile::exists(path("qbxa.dat"))) << "no page was left, so none was saved";
}

TEST_F(FindSort, FindTextKeepsAtMost255BytesWithoutSplittingACharacter)
{
    ui::FindDialog dialog;
    // An é takes two UTF-8 bytes. 127 of them make 254 bytes, and a 128th would make 256, so the
    // text is cut at 127.
    dialog.setFindText(QString(200, QChar(0x00e9)));
    EXPECT_EQ(dialog.findText(), QString(127, QChar(0x00e9)));

    // Typing into a full text is refused where it is typed; what follows the cursor stays.
    dialog.setFindText(QString(254, 'a') + "z");
    auto* edit = dialog.findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    edit->setCursorPosition(10);
    QTest::keyClicks(edit, "b");
    EXPECT_EQ(dialog.findText(), QString(254, 'a') + "z");
    // Deleting 'z' leaves 254 bytes. An é would make 256, so it is refused, while the one-byte 'q'
    // fits.
    edit->setCursorPosition(254);
    edit->del();
    edit->insert(QString(QChar(0x00e9)));
    EXPECT_EQ(dialog.findText(), QString(254, 'a')) << "a character of two bytes does not fit into one";
    QTest::keyClicks(edit, "q");
    EXPECT_EQ(dialog.findText(), QString(254, 'a') + "q");
}

TEST_F(FindSort, TheDialogOpensBesideTheWindowWhollyOnScreen)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    const QRect screen = w.screen()->availableGeometry();
    const QSize size = w.frameGeometry().size();
    struct Case
    {
        const char* name;
        QPoint window;
    };
    for (const Case& c : {
             Case{"top left", screen.topLeft()},
             Case{"top right", {screen.right() - size.width(), screen.top()}},
             Case{"bottom right", {screen.right() - size.width(), screen.bottom() - size.height()}},
             Case{"bottom left", {screen.left(), screen.bottom() - size.height()}},
         }) {
        // Closing the dialog first lets each press of Find place it afresh beside the moved
        // window.
        w.FindDialog1->reject();
        w.move(c.window);
        ASSERT_EQ(w.frameGeometry().topLeft(), c.window) << c.name;
        w.FindButton->click();
        ASSERT_TRUE(w.FindDialog1->isVisible()) << c.name;
        const QRect dialog = w.FindDialog1->frameGeometry();
        // The dialog must not cover the window and must lie wholly inside the screen's available
        // area.
        EXPECT_FALSE(dialog.intersects(w.frameGeometry())) << c.name;
        EXPECT_TRUE(screen.contains(dialog)) << c.name;
    }

    // An open dialog stays where it is when Find is pressed again.
    const QPoint moved = w.FindDialog1->pos() + QPoint(-5, 7);
    w.FindDialog1->move(moved);
    w.FindButton->click();
    EXPECT_EQ(w.FindDialog1->pos(), moved);
}

TEST(FindDialogPlace, BesideTheOwnerWhereItFitsWhole)
{
    const QSize dialog(300, 100);
    struct Case
    {
        const char* name;
        QRect owner, screen;
        QPoint place;
    };
    const QRect screen(0, 0, 1000, 700);
    // Rects are x, y, width, height, and the dialog keeps 8 pixels from the owner. In the first
    // case the owner ends at 100 + 350 = 450, so the dialog goes to 458. Below it goes to 50 + 230
    // + 8 = 288. To the left it goes to 600 - 8 - 300 = 292, and above to 450 - 8 - 100 = 342.
    // When a side lacks room, the dialog is pulled in to the screen edge: 700 - 100 = 600, or 1000
    // - 300 = 700.
    for (const Case& c : {
             Case{"right, top edges level", {100, 50, 350, 230}, screen, {458, 50}},
             Case{"right, pulled up to stay on screen", {100, 650, 350, 230}, screen, {458, 600}},
             Case{"below when the right has no room", {600, 50, 350, 230}, screen, {600, 288}},
             Case{"below, pulled left to stay on screen", {750, 50, 250, 230}, screen, {700, 288}},
             Case{"left when neither right nor below has room", {600, 450, 350, 230}, screen, {292, 450}},
             Case{"above when only above has room", {0, 450, 990, 230}, screen, {0, 342}},
             Case{"on a second screen", {1100, 50, 350, 230}, {1000, 0, 1000, 700}, {1458, 50}},
             Case{"no room anywhere: on screen at the right", {0, 0, 990, 690}, screen, {700, 0}},
         })
        EXPECT_EQ(ui::besideWindow(c.owner, dialog, c.screen), c.place) << c.name;
}

TEST_F(FindSort, SortPutsLinesInAlphabeticalOrderWithoutRegardToCase)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    struct Case
    {
        const char* name;
        QStringList lines, sorted;
    };
    const QString longLine = "m" + QString(300, 'x');
    // The long line has 301 characters, more than a line can hold on disk, and Sort must still
    // move it whole. Lines equal but for case keep their order, so the sort is stable.
    for (const Case& c : {
             Case{"example", {"pear", "Apple", "banana"}, {"Apple", "banana", "pear"}},
             Case{"duplicates", {"b", "a", "b", "a"}, {"a", "a", "b", "b"}},
             Case{"empty lines first", {"x", "", "a", ""}, {"", "", "a", "x"}},
             Case{"equal but for case keep their order",
                  {"apple", "Zoo", "Apple", "APPLE"},
                  {"apple", "Apple", "APPLE", "Zoo"}},
             Case{"whole lines however long", {"z", longLine, "a"}, {"a", longLine, "z"}},
         }) {
        w.AccountsMemo->setLines(c.lines);
        // The flag is cleared first, so it is Sort that must mark the page changed.
        w.AccountsMemo->setChanged(false);
        w.SortBtn->click();
        EXPECT_EQ(w.AccountsMemo->lines(), c.sorted) << c.name;
        EXPECT_TRUE(w.AccountsMemo->toPlainText().endsWith('\n')) << c.name;
        EXPECT_TRUE(w.AccountsMemo->changed()) << c.name;
        const QString once = w.AccountsMemo->toPlainText();
        // Sorting twice leaves the same text, so a sort of sorted lines changes nothing.
        w.SortBtn->click();
        EXPECT_EQ(w.AccountsMemo->toPlainText(), once) << c.name << ": a second sort changes nothing";
    }
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(FindSort, SortFollowsTheCollationOfTheUsersLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    w.AccountsMemo->setLines({"Zebra", "Öl", "Bach", "Äpfel", "oben"});
    w.SortBtn->click();
    // The default locale is restored right after the click; the sort has already used the German
    // one.
    QLocale::setDefault(before);
    // German collation places Ä beside A and Ö beside O, rather than after Z.
    EXPECT_EQ(w.AccountsMemo->lines(), (QStringList{"Äpfel", "Bach", "oben", "Öl", "Zebra"}));
}

TEST_F(FindSort, SortedPageIsWrittenOnLeavingAndReadBackSorted)
{
    writeFile("qbxb.dat", dataFile({"pear", "Apple", "banana"}));
    TForm1& w = startAndLogOn();
    clickTab(Phones);
    // Button32 is the Phones page's Sort button.
    w.Button32->click();
    clickTab(Accounts);
    EXPECT_EQ(fileBytes("qbxb.dat"), dataFile({"Apple", "banana", "pear"}));
    clickTab(Phones);
    EXPECT_EQ(w.PhonesMemo->lines(), (QStringList{"Apple", "banana", "pear"}));
}

TEST_F(FindSort, SortingAnEmptiedPageStillSavesItAsEmptied)
{
    writeFile("qbxb.dat", dataFile({"old"}));
    TForm1& w = startAndLogOn();
    clickTab(Phones);
    // The flag is cleared first, so the changed state that is checked comes from the delete and
    // the sort.
    w.PhonesMemo->setChanged(false);
    w.PhonesMemo->selectAll();
    QTest::keyClick(w.PhonesMemo, Qt::Key_Delete);
    w.Button32->click();
    EXPECT_TRUE(w.PhonesMemo->changed());
    clickTab(Accounts);
    // The empty page is saved as an empty file, not skipped and not left as the old text.
    EXPECT_TRUE(fileBytes("qbxb.dat").isEmpty()) << "the deleted text stays deleted";
}

} // namespace

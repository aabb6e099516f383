// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit layer on its own: memo lines and selection, the notebook's events, the
// dispatcher and its error box, help lookup, conversions and the calendar grid.
#include "ui/button.h"
#include "ui/calendar_grid.h"
#include "ui/conversions.h"
#include "ui/dispatcher.h"
#include "ui/edit.h"
#include "ui/error.h"
#include "ui/find_dialog.h"
#include "ui/font_dialog.h"
#include "ui/help.h"
#include "ui/help_window.h"
#include "ui/history_dialog.h"
#include "ui/list_box.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "ui/regional_settings.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTextCursor>

#include <functional>

namespace {

// Each text is split at line breaks and a final empty piece is dropped: "a\n\n" splits into "a",
// "", "" and counts 2, "\n" splits into "", "" and counts 1, and the empty text counts 0.
TEST(Memo, CountsLinesWithoutTheEmptyPieceAfterAFinalBreak)
{
    struct Case
    {
        QString text;
        int lines;
    };
    for (const Case& c :
         {Case{"", 0}, Case{"a", 1}, Case{"a\n", 1}, Case{"a\n\n", 2}, Case{"a\nb", 2}, Case{"\n", 1}}) {
        ui::Memo memo;
        memo.setPlainText(c.text);
        EXPECT_EQ(memo.lineCount(), c.lines) << c.text.toStdString();
    }
}

// setLines stores each line with a break after it and sets the flag. Emptying the memo, by
// clearLines or by an empty setLines, is expected to leave changed() false, even right after an
// edit set it.
TEST(Memo, ChangedFlagFollowsEditsCopiesAndEmptying)
{
    ui::Memo memo;
    memo.setLines({"one", "two"});
    EXPECT_TRUE(memo.changed());
    EXPECT_EQ(memo.toPlainText(), "one\ntwo\n");
    memo.clearLines();
    EXPECT_FALSE(memo.changed());
    memo.setLines({});
    EXPECT_FALSE(memo.changed());

    // Resetting first means the flag can only come from the keystroke.
    memo.setChanged(false);
    QTest::keyClicks(&memo, "x");
    EXPECT_TRUE(memo.changed());
    // Typed text with no final break still reads back as one line.
    EXPECT_EQ(memo.lines(), QStringList{"x"});

    memo.setChanged(false);
    memo.appendLine("y");
    EXPECT_TRUE(memo.changed());
    EXPECT_EQ(memo.lines(), (QStringList{"x", "y"}));
    // Index 5 is past the two lines, and reading it gives a null string instead of failing.
    EXPECT_EQ(memo.line(5), QString());
}

// Trace: a,b,c becomes a,B,c after setLine; inserting at 0 puts "first" in front; index 9 is past
// the end, so "last" is appended.
TEST(Memo, ReplacesAndInsertsLines)
{
    ui::Memo memo;
    memo.setLines({"a", "b", "c"});
    memo.setLine(1, "B");
    memo.insertLine(0, "first");
    memo.insertLine(9, "last");
    EXPECT_EQ(memo.lines(), (QStringList{"first", "a", "B", "c", "last"}));
}

// Offsets count each line break as two characters. "alpha" takes 0 to 4, its break 5 and 6, the
// empty line's break 7 and 8, and "go beta" starts at 9, so 12 is the "b". A length of 5 covers
// "beta" and half of the following break.
TEST(Memo, SelectionCountsALineBreakAsTwoCharacters)
{
    ui::Memo memo;
    memo.setLines({"alpha", "", "go beta", "end"});
    memo.setSelStart(12);
    memo.setSelLength(5);
    EXPECT_EQ(memo.textCursor().selectedText(), QString("beta") + QChar::ParagraphSeparator);
    EXPECT_EQ(memo.selStart(), 12);
    // The selection runs into the line break; read back it ends after the whole break.
    EXPECT_EQ(memo.selLength(), 6);

    // Inside the first line no break is involved, so the set and read lengths agree.
    memo.setSelStart(0);
    memo.setSelLength(2);
    EXPECT_EQ(memo.textCursor().selectedText(), "al");
    EXPECT_EQ(memo.selLength(), 2);
}

// The memo was never shown, so focus() must throw ui::Error with this message. Reaching the next
// line means no exception was raised.
TEST(Memo, FocusFailsWhenNotShowing)
{
    ui::Memo memo;
    try {
        memo.focus();
        FAIL() << "focus on a hidden memo succeeded";
    } catch (const ui::Error& error) {
        EXPECT_STREQ(error.what(), "Cannot focus a disabled or invisible window");
    }
}

// A notebook beside a line edit, with every event recorded in order.
class NotebookEvents : public ::testing::Test
{
protected:
    // Twelve pages, each holding a line edit, and an edit below the notebook outside it. onChange
    // logs "change old->new", reading pageIndex() while the old page is still shown. It throws
    // when failChange is set, and otherwise answers with allowChange. The window is activated so
    // that focus and key events arrive. Each test then starts on page 0 with the focus outside and
    // an empty log.
    void SetUp() override
    {
        window.resize(345, 228);
        outside = new QLineEdit(&window);
        outside->setGeometry(0, 200, 100, 20);
        notebook = new ui::Notebook(&window);
        notebook->setGeometry(0, 0, 345, 190);
        for (int i = 0; i < 12; ++i)
            inside.push_back(new QLineEdit(notebook->addPage(QString("P%1").arg(i))));
        notebook->onChange = [this](int newTab, bool& allow) {
            events.push_back(QString("change %1->%2").arg(notebook->pageIndex()).arg(newTab));
            if (failChange)
                throw ui::Error("save failed");
            allow = allowChange;
        };
        ui::connectHandler(notebook, &ui::Notebook::pageSelected,
                           [this] { events.push_back(QString("click %1").arg(notebook->pageIndex())); });
        ui::connectHandler(notebook, &ui::Notebook::focusEntered, [this] { events.push_back("enter"); });
        window.show();
        window.activateWindow();
        // An ASSERT in SetUp stops the test before its body if the window never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        outside->setFocus();
        // Drops whatever showing the window and moving the focus logged.
        events.clear();
    }

    // Clicks the middle of the tab's rectangle, as a user would.
    void clickTab(int page) { QTest::mouseClick(notebook, Qt::LeftButton, {}, notebook->tabRect(page).center()); }

    // Declared before the window, so the recording is destroyed after the widgets and outlives
    // them during teardown.
    RecordingDialogs dialogs;
    ui::ScopedDialogs scoped{dialogs};
    QWidget window;
    QLineEdit* outside = nullptr;
    ui::Notebook* notebook = nullptr;
    std::vector<QLineEdit*> inside;
    QStringList events;
    bool allowChange = true;
    bool failChange = false;
};

// A click from outside logs the focus entry first, then the change request, then the selection.
// Clicking the page already shown logs only the selection.
TEST_F(NotebookEvents, TabClickEntersThenChangesThenSelects)
{
    clickTab(2);
    EXPECT_EQ(events, (QStringList{"enter", "change 0->2", "click 2"}));
    EXPECT_EQ(notebook->pageIndex(), 2);
    EXPECT_TRUE(notebook->hasFocus());

    events.clear();
    clickTab(2);
    EXPECT_EQ(events, QStringList{"click 2"}) << "the page on show is selected again without a change";

    events.clear();
    // Focus moving from the notebook to a control on its page stays inside it.
    inside[2]->setFocus();
    EXPECT_TRUE(events.isEmpty()) << "focus moving inside the notebook is no entry";
    outside->setFocus();
    inside[2]->setFocus();
    EXPECT_EQ(events, QStringList{"enter"});
}

// A veto leaves page 0 and logs no selection.
TEST_F(NotebookEvents, VetoOrFailureStopsTheChange)
{
    allowChange = false;
    clickTab(3);
    EXPECT_EQ(events, (QStringList{"enter", "change 0->3"}));
    EXPECT_EQ(notebook->pageIndex(), 0);

    allowChange = true;
    // No "enter" is logged this time, because the first click left the focus in the notebook.
    failChange = true;
    events.clear();
    clickTab(3);
    EXPECT_EQ(events, QStringList{"change 0->3"});
    EXPECT_EQ(notebook->pageIndex(), 0);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    // The exception thrown in onChange is reported as an error with a full stop added, and the
    // page stays.
    EXPECT_EQ(dialogs.errors.front(), "save failed.");
}

// With pages 0 to 11, Left from 0 wraps to 11 and Down from 11 wraps to 0. Left and Up go back a
// page, Right and Down forward. Each step logs a change and then a selection.
TEST_F(NotebookEvents, ArrowKeysWrapAround)
{
    clickTab(0);
    events.clear();
    QTest::keyClick(notebook, Qt::Key_Left);
    EXPECT_EQ(notebook->pageIndex(), 11);
    QTest::keyClick(notebook, Qt::Key_Down);
    EXPECT_EQ(notebook->pageIndex(), 0);
    QTest::keyClick(notebook, Qt::Key_Right);
    QTest::keyClick(notebook, Qt::Key_Up);
    EXPECT_EQ(events, (QStringList{"change 0->11", "click 11", "change 11->0", "click 0", "change 0->1", "click 1",
                                   "change 1->0", "click 0"}));
}

// Ctrl+PageUp goes back a page, and from 0 it wraps to 11. The focus stays where the key was
// pressed.
TEST_F(NotebookEvents, PageKeysRequestTheNeighbourFromAnywhereInTheWindowWhileItShows)
{
    QTest::keyClick(outside, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(events, (QStringList{"change 0->11", "click 11"})) << "from a control outside the notebook too";
    EXPECT_EQ(QApplication::focusWidget(), outside);
    inside[11]->setFocus();
    events.clear();
    // Ctrl+Tab goes forward from 11 to 0, and Ctrl+Shift+Backtab back from 0 to 11.
    QTest::keyClick(inside[11], Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(inside[0], Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    // On its way to the page shown the focus passes the next control of the window, as whenever a
    // page is hidden under it; here that is the edit outside.
    events.removeAll("enter");
    EXPECT_EQ(events, (QStringList{"change 11->0", "click 0", "change 0->11", "click 11"}));
    EXPECT_EQ(QApplication::focusWidget(), inside[11]) << "the focus goes along into the page shown";

    events.clear();
    // A vetoed Ctrl+PageDown is still requested, but the page stays 11.
    allowChange = false;
    QTest::keyClick(inside[11], Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(events, QStringList{"change 11->0"});
    EXPECT_EQ(notebook->pageIndex(), 11);

    events.clear();
    allowChange = true;
    // Each way of taking the notebook away is tried in turn. The notebook is then shown and
    // enabled again before the next one.
    for (const std::function<void()>& away : std::initializer_list<std::function<void()>>{
             [this] { notebook->hide(); }, [this] { notebook->setEnabled(false); }}) {
        away();
        QTest::keyClick(outside, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(outside, Qt::Key_PageUp, Qt::ControlModifier);
        notebook->show();
        notebook->setEnabled(true);
    }
    EXPECT_TRUE(events.isEmpty()) << "no page is requested while the notebook is hidden or disabled";
}

// "&Notes" binds Alt+N to page 5.
TEST_F(NotebookEvents, AccessKeyOfACaptionRequestsItsPage)
{
    notebook->setPageCaption(5, "&Notes");
    QTest::keyClick(outside, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(events, (QStringList{"change 0->5", "click 5"}));
    // After the ampersand is removed, Alt+N logs nothing more. Page 5 remains from the earlier
    // request.
    notebook->setPageCaption(5, "Notes");
    QTest::keyClick(outside, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(notebook->pageIndex(), 5);
    EXPECT_EQ(events.size(), 2) << "a caption without an access key binds none";
}

// runHandler returns false when the handler throws, whether ui::Error or std::runtime_error, and
// reports what() with a full stop added. A handler that returns normally makes it return true.
TEST(Dispatcher, ShowsAnEscapingErrorAndCarriesOn)
{
    RecordingDialogs dialogs;
    ui::ScopedDialogs scoped(dialogs);
    bool after = false;
    EXPECT_FALSE(ui::runHandler([] { throw ui::Error("Cannot open file qbxa.dat"); }));
    EXPECT_FALSE(ui::runHandler([] { throw std::runtime_error("Invalid floating point operation"); }));
    EXPECT_TRUE(ui::runHandler([&] { after = true; }));
    EXPECT_TRUE(after);
    EXPECT_EQ(dialogs.errors,
              (std::vector<QString>{"Cannot open file qbxa.dat.", "Invalid floating point operation."}));

    // onClick wraps a button's handler in the same way, so an exception from a click is reported
    // too.
    QPushButton button;
    ui::onClick(&button, [] { throw ui::Error("from a click"); });
    button.click();
    EXPECT_EQ(dialogs.errors.back(), "from a click.");
}

// The signal's QChar reaches the handler. Throwing on 'x' reports one error, and the later key
// still arrives.
TEST(Dispatcher, PassesASignalsArgumentsAndShowsAFailure)
{
    RecordingDialogs dialogs;
    ui::ScopedDialogs scoped(dialogs);
    QWidget window;
    auto* edit = new ui::Edit(&window);
    QString keys;
    ui::connectHandler(edit, &ui::Edit::keyPressed, [&](QChar key) {
        keys += key;
        if (key == 'x')
            throw ui::Error("No x here");
    });
    window.show();
    QTest::keyClicks(edit, "axb");
    EXPECT_EQ(keys, "axb");
    // The failed handler does not undo the keystroke: "x" stays in the text.
    EXPECT_EQ(edit->text(), "axb") << "the edit carries on after its handler failed";
    EXPECT_EQ(dialogs.errors, std::vector<QString>{"No x here."});
}

// Each kind carries its own Qt class, so that tr() looks its texts up under its own name and
// qobject_cast tells the kinds apart.
TEST(Components, EachKindIsAQtClassOfItsOwn)
{
    struct Case
    {
        const QMetaObject* kind;
        const char* name;
    };
    // A class without a meta-object of its own would report its base class's name here.
    for (const Case& c :
         {Case{&ui::Button::staticMetaObject, "ui::Button"},
          Case{&ui::CalendarGrid::staticMetaObject, "ui::CalendarGrid"}, Case{&ui::Edit::staticMetaObject, "ui::Edit"},
          Case{&ui::FindDialog::staticMetaObject, "ui::FindDialog"},
          Case{&ui::FontDialog::staticMetaObject, "ui::FontDialog"},
          Case{&ui::HelpWindow::staticMetaObject, "ui::HelpWindow"},
          Case{&ui::ListBox::staticMetaObject, "ui::ListBox"}, Case{&ui::Memo::staticMetaObject, "ui::Memo"},
          Case{&ui::Notebook::staticMetaObject, "ui::Notebook"}}) {
        EXPECT_STREQ(c.kind->className(), c.name);
    }
}

// The error box has a fixed title, a critical icon and only OK. The message box is titled with the
// executable's file name and has no icon.
TEST(Dialogs, ErrorBoxAndMessageBoxLookAsTheyShould)
{
    const auto error = ui::makeErrorBox("Text greater than 32K.");
    EXPECT_EQ(error->windowTitle(), "Quillbox");
    EXPECT_EQ(error->icon(), QMessageBox::Critical);
    EXPECT_EQ(error->text(), "Text greater than 32K.");
    EXPECT_EQ(error->standardButtons(), QMessageBox::Ok);

    const auto message = ui::makeMessageBox("Invalid Password");
    EXPECT_EQ(message->windowTitle(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_EQ(message->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(message->text(), "Invalid Password");
    EXPECT_EQ(message->standardButtons(), QMessageBox::Ok);
}

// execute() asks the dialogs for a font, seeded with the one held. With no nextFont the choice
// counts as cancelled: it returns false and the font is kept. A chosen font is taken and it
// returns true.
TEST(FontDialog, KeepsTheConfirmedFontOnly)
{
    RecordingDialogs dialogs;
    ui::ScopedDialogs scoped(dialogs);
    ui::FontDialog dialog;
    dialog.setFont(QFont("Times New Roman", 10));
    EXPECT_FALSE(dialog.execute());
    EXPECT_EQ(dialog.font().family(), "Times New Roman");
    dialogs.nextFont = QFont("Courier", 14);
    EXPECT_TRUE(dialog.execute());
    EXPECT_EQ(dialog.font().pointSize(), 14);
    ASSERT_EQ(dialogs.fontSeeds.size(), 2u);
    // Both seeds are the first font, because the first run was cancelled.
    EXPECT_EQ(dialogs.fontSeeds.back().family(), "Times New Roman") << "the dialog is seeded with the font held";
}

// execute() returns while the dialog is up, since the test goes on to drive it afterwards.
TEST(FindDialog, FindNextRaisesTheEventAndTheTextStays)
{
    ui::FindDialog dialog;
    QSignalSpy searches(&dialog, &ui::FindDialog::findNext);
    dialog.execute();
    dialog.setFindText(QString(300, 'x'));
    // A 300-character search text is cut to 255.
    EXPECT_EQ(dialog.findText().size(), 255);
    dialog.setFindText("beta");
    // The first push button found is taken to be Find Next. Each click raises findNext once and
    // leaves the text as it was.
    auto* findNext = dialog.findChild<QPushButton*>();
    ASSERT_TRUE(findNext);
    findNext->click();
    findNext->click();
    EXPECT_EQ(searches.count(), 2);
    EXPECT_EQ(dialog.findText(), "beta");
    EXPECT_FALSE(dialog.isModal());
}

// Versions newest first as given, each by its local date and time to the second in the regional
// settings and its number of lines.
TEST(HistoryDialog, NamesEachVersionByItsLocalTimeAndItsLines)
{
    // The time is built in local time and passed as UTC, so entryText must turn it back into local
    // time to show 8:07:29.
    const QDateTime keptAt(QDate(2026, 12, 13), QTime(8, 7, 29), Qt::LocalTime);
    const struct
    {
        const char* locale;
        QStringList lines;
        std::optional<QString> unreadable;
        const char* listed;
    } rows[] = {
        {"en_US", {"a", "b", "c"}, std::nullopt, "12/13/26 8:07:29 AM, 3 lines"},
        {"de_DE", {"a"}, std::nullopt, "13.12.26 08:07:29, 1 line"},
        {"en_GB", {}, std::nullopt, "13/12/2026 08:07:29, 0 lines"},
        {"en_GB", {}, QString("damaged"), "13/12/2026 08:07:29, cannot be read"},
    };
    for (const auto& row : rows) {
        // The regional settings are set afresh for each row.
        ui::ScopedRegionalSettings settings{QLocale(row.locale)};
        EXPECT_EQ(ui::HistoryDialog::entryText({keptAt.toUTC(), row.lines, row.unreadable}), row.listed);
    }
}

// Every part by the keyboard, each named for a screen reader: the list, the text beside it, then
// Restore and Close; Enter restores the selected version, Escape closes without one.
TEST(HistoryDialog, TheKeyboardReachesEveryPartAndEnterRestoresTheSelectedVersion)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Three versions, newest first. The middle one cannot be read, and its text is the reason.
    const std::vector<ui::PageVersion> versions{{now, {"newest"}, std::nullopt},
                                                {now.addSecs(-60), {}, QString("qbx-history/x has been altered")},
                                                {now.addSecs(-120), {"oldest", "second line"}, std::nullopt}};
    // Runs the whole walk twice: once ending with Return, once with Escape.
    for (const bool escape : {false, true}) {
        ui::HistoryDialog dialog("Accounts", versions);
        EXPECT_EQ(dialog.windowTitle(), "Earlier versions of Accounts");
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto* list = dialog.findChild<QListWidget*>();
        auto* text = dialog.findChild<QPlainTextEdit*>();
        // The first push button found is taken to be Restore.
        auto* restore = dialog.findChild<QPushButton*>();
        ASSERT_TRUE(list && text && restore);
        EXPECT_EQ(list->count(), 3);
        // On opening, the list has the focus and the newest version is selected and shown.
        EXPECT_EQ(QApplication::focusWidget(), list);
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(text->toPlainText(), "newest");
        EXPECT_TRUE(text->isReadOnly());

        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(text->toPlainText(), "qbx-history/x has been altered");
        EXPECT_FALSE(restore->isEnabled()) << "a version that cannot be read cannot be restored";
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(text->toPlainText(), "oldest\nsecond line");
        EXPECT_TRUE(restore->isEnabled());

        QStringList names;
        // Starts at the list, then follows the focus after each Tab until four names are gathered.
        for (QWidget* part = list; names.size() < 4; part = QApplication::focusWidget()) {
            names.append(accessible(part)->text(QAccessible::Name));
            QTest::keyClick(part, Qt::Key_Tab);
        }
        EXPECT_EQ(names, (QStringList{"Versions", "Text of the selected version", "Restore", "Close"}));
        EXPECT_EQ(QApplication::focusWidget(), list) << "and round again";

        QTest::keyClick(list, escape ? Qt::Key_Escape : Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), escape ? QDialog::Rejected : QDialog::Accepted);
        // Return picks row 2, the one selected by the two Down presses. Escape picks nothing.
        EXPECT_EQ(dialog.chosen(), escape ? std::nullopt : std::optional<std::size_t>(2));
    }
}

// The lookup walks from the control out through its parents and returns the first context set. It
// returns 0 when none is set. outer is top-level, so outer.window() is outer itself. The page's 66
// wins over the window's 11 because the page is nearer.
TEST(Help, FindsTheFirstContextOutwards)
{
    QWidget outer;
    auto* page = new QWidget(&outer);
    auto* control = new QWidget(page);
    EXPECT_EQ(ui::findHelpContext(control), 0);
    ui::setHelpContext(outer.window(), 11);
    EXPECT_EQ(ui::findHelpContext(control), 11);
    ui::setHelpContext(page, 66);
    EXPECT_EQ(ui::findHelpContext(control), 66);
}

// HELP_FILE is a path given at build time. Each topic number must exist and have a title and more
// than 80 characters of text. count() is checked first so that at() cannot throw.
TEST(Help, ShippedFileHasEveryTopic)
{
    QFile file(QStringLiteral(HELP_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto topics = ui::parseHelpFile(QString::fromUtf8(file.readAll()));
    for (int topic : {11, 22, 33, 44, 55, 66, 77}) {
        ASSERT_TRUE(topics.count(topic)) << topic;
        EXPECT_FALSE(topics.at(topic).title.isEmpty());
        EXPECT_GT(topics.at(topic).text.size(), 80) << topic;
    }
}

// Topic 55 must tell where the first password appears and mention the Options page.
TEST(Help, LogonTopicTellsWhereTheFirstPasswordIsShown)
{
    QFile file(QStringLiteral(HELP_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString logon = ui::parseHelpFile(QString::fromUtf8(file.readAll())).at(55).text;
    EXPECT_TRUE(logon.contains("under the password box")) << logon.toStdString();
    EXPECT_TRUE(logon.contains("Options page"));
}

// Leading spaces, a sign, leading zeros and a "$" hexadecimal prefix are accepted: "$1F" is
// 1×16+15 = 31.
TEST(Conversions, TextToInteger)
{
    struct Case
    {
        QString text;
        int value;
    };
    for (const Case& c : {Case{"10", 10}, Case{" 12", 12}, Case{"+7", 7}, Case{"-3", -3}, Case{"$1F", 31},
                          Case{"  $ff", 255}, Case{"0012", 12}}) {
        EXPECT_EQ(ui::StrToInt(c.text), c.value) << c.text.toStdString();
    }
    // Trailing spaces, fractions, letters, a bare sign or "$", the empty text and 99999999999
    // (above 2147483647) each throw, with the text quoted in the message.
    for (const QString& text : {QString(""), QString("12 "), QString("1.5"), QString("abc"), QString("-"), QString("$"),
                                QString("99999999999")}) {
        try {
            ui::StrToInt(text);
            ADD_FAILURE() << "accepted '" << text.toStdString() << "'";
        } catch (const ui::Error& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), QString("'%1' is not a valid integer value").arg(text));
        }
    }
}

// Month 13 or 0, day 32 and year 0 are ignored without an error. A valid part that makes an
// impossible date throws and leaves the date as it was.
TEST(CalendarGrid, SetsOnePartAtATimeAndRefusesImpossibleDates)
{
    ui::CalendarGrid grid;
    grid.setSelectedDate(QDate(1997, 1, 31));
    grid.setMonth(13);
    grid.setMonth(0);
    grid.setDay(32);
    grid.setYear(0);
    EXPECT_EQ(grid.selectedDate(), QDate(1997, 1, 31)) << "out-of-range values are ignored";
    // January 31 moved to month 2 would be February 31.
    EXPECT_THROW(grid.setMonth(2), ui::Error);
    EXPECT_EQ(grid.selectedDate(), QDate(1997, 1, 31));
    // Lowering the day first lets the month change succeed.
    grid.setDay(28);
    grid.setMonth(2);
    EXPECT_EQ(grid.selectedDate(), QDate(1997, 2, 28));
    grid.setSelectedDate(QDate(1996, 2, 29));
    // 1997 is not a leap year, so February 29 cannot stay.
    EXPECT_THROW(grid.setYear(1997), ui::Error);
    grid.setSelectedDate(QDate(9999, 12, 31));
    EXPECT_THROW(grid.setYear(10000), ui::Error);
    // Year 0 is ignored here too, and the year stays 1.
    grid.setSelectedDate(QDate(1, 5, 5));
    grid.setYear(0);
    EXPECT_EQ(grid.year(), 1);
}

// Return is reported through keyPressed as character 13. It adds nothing to the text and presses
// the window's default button once.
TEST(Edit, EnterReportsCarriageReturnAndPressesTheDefaultButton)
{
    QWidget window;
    auto* edit = new ui::Edit(&window);
    auto* ok = new ui::Button("OK", &window, ui::Button::Kind::Ok);
    ok->makeDefault(&window);
    QSignalSpy pressed(ok, &QAbstractButton::clicked);
    QSignalSpy keyPresses(edit, &ui::Edit::keyPressed);
    window.show();
    QTest::keyClicks(edit, "ab");
    QTest::keyClick(edit, Qt::Key_Return);
    QString keys;
    for (const QList<QVariant>& press : keyPresses)
        keys += press.at(0).value<QChar>();
    EXPECT_EQ(keys, QString("ab") + QChar(13));
    EXPECT_EQ(edit->text(), "ab");
    EXPECT_EQ(pressed.count(), 1);
    ok->hide();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(pressed.count(), 1) << "a hidden default button is not pressed";
}

} // namespace

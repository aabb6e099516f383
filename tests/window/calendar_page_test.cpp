// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar page on the real window: month and year stepping, the MM-YYYY entry, the month
// label, the clock, the grid's layout, and keys that stay in the page's controls.
#include "ui/button.h"
#include "ui/calendar_grid.h"
#include "ui/edit.h"
#include "ui/notebook.h"
#include "ui/regional_settings.h"
#include "window_fixture.h"

#include <QAccessibleTableInterface>
#include <QApplication>
#include <QLabel>
#include <QTableView>
#include <QTimer>

namespace {

// The text the page shows through dialogs.messages when an entry is refused for its shape; each
// entry row that expects a format message expects this text exactly once.
const QString DateFormatMessage = "Invalid date format.\nuse MM-YYYY format.";
// The error recorded in dialogs.errors when a step or an entry asks for a day that does not exist,
// such as 29 February 1997 or a year after 9999.
const QString DateEncodeError = "Invalid argument to date encode.";

// Fixture for every test below; each test starts the window and logs on, itself or through
// showMarch1997, before it touches the calendar page's widgets through form.
class CalendarPage : public WindowTest
{
protected:
    // The grid's date after a click on a button, starting from a date.
    QDate step(const QDate& from, ui::Button* button)
    {
        // The date is set first so that each table row starts from its own date, not from wherever
        // the previous row left the grid.
        form->Calendar1->setSelectedDate(from);
        // A real mouse click, so the move is made by the page's own handler for that button.
        QTest::mouseClick(button, Qt::LeftButton);
        return form->Calendar1->selectedDate();
    }

    // The grid's date after an entry typed and Enter, starting from a date.
    QDate enter(const QDate& from, const QString& entry)
    {
        // Clearing first matters because the page never clears the entry and the entry holds only
        // seven bytes: the previous row's text would be cut short or joined to this row's.
        form->Calendar1->setSelectedDate(from);
        form->CalendarEdit->clear();
        QTest::keyClicks(form->CalendarEdit, entry);
        // Return is what makes the page read the entry; typing alone changes nothing on the grid.
        QTest::keyClick(form->CalendarEdit, Qt::Key_Return);
        return form->Calendar1->selectedDate();
    }

    // The text Label5 should show for a date: the month name from the page's MonthNames list,
    // which is indexed from zero, then the year; 15 March 1997 gives MonthNames[2] followed by "
    // 1997".
    QString labelOf(const QDate& date) const
    {
        return form->MonthNames->at(date.month() - 1) + ' ' + QString::number(date.year());
    }

    // The window after a logon, its grid on 15 March 1997, a month that begins on a Saturday and
    // ends in the sixth week row, on Monday 31. Returns the grid's table of cells.
    QTableView* showMarch1997()
    {
        start();
        logOn();
        // The date is set after logOn, so nothing done during logon can move it.
        form->Calendar1->setSelectedDate(QDate(1997, 3, 15));
        // The table of cells is found by its object name; callers assert it is not null before
        // using it.
        return form->Calendar1->findChild<QTableView*>("qt_calendar_calendarview");
    }

    // The name assistive technology is given for a cell of the grid's table.
    static QString cellName(QTableView* view, int row, int column)
    {
        // The table interface comes from the accessibility layer for the view, not from its model.
        QAccessibleTableInterface* table = accessible(view)->tableInterface();
        // Sentinel texts are returned instead of dereferencing null, so a failed lookup still
        // shows up as a readable mismatch in EXPECT_EQ.
        if (!table)
            return "(no table)";
        QAccessibleInterface* cell = table->cellAt(row, column);
        return cell ? cell->text(QAccessible::Name) : "(no cell)";
    }
};

// Button26 steps forward a month and Button25 back; the rows fix where a step lands when the start
// day does not exist in the other month, e.g. 31 January 1997 goes forward to 27 February and back
// to 30 December 1996, while 15 June keeps its day both ways.
TEST_F(CalendarPage, MonthStepsLandOnTheDaysOfTheTable)
{
    TForm1& w = start();
    logOn();
    const struct
    {
        QDate start, forward, back;
    } rows[] = {
        {{1997, 1, 29}, {1997, 2, 28}, {1996, 12, 29}},
        {{1997, 1, 30}, {1997, 2, 28}, {1996, 12, 30}},
        {{1997, 1, 31}, {1997, 2, 27}, {1996, 12, 30}},
        {{1997, 3, 29}, {1997, 4, 29}, {1997, 2, 28}},
        {{1997, 3, 30}, {1997, 4, 30}, {1997, 2, 28}},
        {{1997, 3, 31}, {1997, 4, 30}, {1997, 2, 27}},
        {{1997, 5, 31}, {1997, 6, 30}, {1997, 4, 30}},
        {{1997, 10, 31}, {1997, 11, 30}, {1997, 9, 30}},
        {{1997, 7, 31}, {1997, 8, 31}, {1997, 6, 30}},
        {{1997, 8, 31}, {1997, 9, 30}, {1997, 7, 31}},
        {{1997, 12, 31}, {1998, 1, 30}, {1997, 11, 30}},
        {{1996, 2, 29}, {1996, 3, 29}, {1996, 1, 29}},
        // February 28 is the landing day in leap years too.
        {{1996, 1, 30}, {1996, 2, 28}, {1995, 12, 30}},
        {{1996, 3, 30}, {1996, 4, 30}, {1996, 2, 28}},
        {{1997, 6, 15}, {1997, 7, 15}, {1997, 5, 15}},
    };
    for (const auto& row : rows) {
        // The start date in ISO form is streamed into each failure so the failing row can be told
        // apart.
        const std::string start = row.start.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(step(row.start, w.Button26), row.forward) << start;
        EXPECT_EQ(w.Label5->text(), labelOf(row.forward)) << start;
        // step resets the grid to row.start, so the back step also starts from the row's date, not
        // from the forward result.
        EXPECT_EQ(step(row.start, w.Button25), row.back) << start;
        EXPECT_EQ(w.Label5->text(), labelOf(row.back)) << start;
    }
    // No row here asks for a day that does not exist, so no error dialog may have been recorded.
    EXPECT_TRUE(dialogs.errors.empty());
}

// Button23 steps forward a year and Button21 back; a refused step leaves the grid and Label5 on
// the start date and records DateEncodeError once.
TEST_F(CalendarPage, YearStepsKeepDayAndMonthAndRefuseDatesThatDoNotExist)
{
    TForm1& w = start();
    logOn();
    const struct
    {
        const char* name;
        QDate start;
        // A pointer to member lets one table choose between the two buttons; it is applied to the
        // window as w.*row.button.
        ui::Button* TForm1::*button;
        QDate after;
        bool refused;
    } rows[] = {
        {"forward", {1997, 3, 15}, &TForm1::Button23, {1998, 3, 15}, false},
        {"back", {1997, 3, 15}, &TForm1::Button21, {1996, 3, 15}, false},
        {"forward from 29 February", {1996, 2, 29}, &TForm1::Button23, {1996, 2, 29}, true},
        {"back from 29 February", {1996, 2, 29}, &TForm1::Button21, {1996, 2, 29}, true},
        {"forward from 9999", {9999, 6, 10}, &TForm1::Button23, {9999, 6, 10}, true},
        {"back from year 1 asks for year 0, which is ignored", {1, 6, 10}, &TForm1::Button21, {1, 6, 10}, false},
    };
    for (const auto& row : rows) {
        // Errors are cleared per row so each row's expectation sees only the dialogs it caused.
        dialogs.errors.clear();
        EXPECT_EQ(step(row.start, w.*row.button), row.after) << row.name;
        EXPECT_EQ(w.Label5->text(), labelOf(row.after)) << row.name;
        EXPECT_EQ(dialogs.errors, row.refused ? std::vector<QString>{DateEncodeError} : std::vector<QString>{})
            << row.name;
    }
}

// The rows cover entries that set month and year, entries refused for their shape with the format
// message, and entries whose numbers fail with an error naming the text; e.g. 13-1998 from 15
// March 1997 sets the year 1998, refuses month 13, and leaves the grid on 15 March 1998.
TEST_F(CalendarPage, EntrySetsMonthAndYearOrSaysWhatIsWrong)
{
    TForm1& w = start();
    logOn();
    const QDate ides(1997, 3, 15);
    const struct
    {
        const char* entry;
        QDate start, after;
        bool formatMessage;
        QString error;
    } rows[] = {
        {"05-1998", ides, {1998, 5, 15}, false, {}},
        {"03/1999", ides, {1999, 3, 15}, false, {}}, // the character between is never looked at
        {" 7-2001", ides, {2001, 7, 15}, false, {}},
        {"13-1998", ides, {1998, 3, 15}, true, {}}, // the year is still set
        {"00-1998", ides, {1998, 3, 15}, true, {}},
        {"3-1998", ides, ides, true, {}},
        {"", ides, ides, true, {}},
        {"12-0000", ides, {1997, 12, 15}, false, {}}, // year 0 is ignored
        {"04-1997", {1997, 1, 31}, {1997, 1, 31}, false, DateEncodeError},
        {"ab-1998", ides, ides, false, "'ab' is not a valid integer value."},
        {"05-19x8", ides, {1997, 5, 15}, false, "'19x8' is not a valid integer value."}, // the month stays set
    };
    for (const auto& row : rows) {
        // Both dialog lists are cleared per row, since a row may add to either one.
        dialogs.messages.clear();
        dialogs.errors.clear();
        EXPECT_EQ(enter(row.start, row.entry), row.after) << row.entry;
        EXPECT_EQ(w.Label5->text(), labelOf(row.after)) << row.entry;
        EXPECT_EQ(dialogs.messages,
                  row.formatMessage ? std::vector<QString>{DateFormatMessage} : std::vector<QString>{})
            << row.entry;
        EXPECT_EQ(dialogs.errors, row.error.isEmpty() ? std::vector<QString>{} : std::vector<QString>{row.error})
            << row.entry;
        // After every row, good or refused, the typed text is still in the entry.
        EXPECT_EQ(w.CalendarEdit->text(), row.entry) << "the page never clears the entry";
    }
}

// The entry's limit counts bytes, not characters.
TEST_F(CalendarPage, EntryHoldsSevenBytes)
{
    TForm1& w = start();
    logOn();
    // Eight characters are typed; only the first seven are kept.
    QTest::keyClicks(w.CalendarEdit, "12-19987");
    EXPECT_EQ(w.CalendarEdit->text(), "12-1998");
    w.CalendarEdit->clear();
    // Five bytes; the first é brings the text to seven bytes, so the second, which would make
    // nine, is dropped.
    QTest::keyClicks(w.CalendarEdit, "12-19");
    for (int i = 0; i < 2; ++i)
        QTest::sendKeyEvent(QTest::Click, w.CalendarEdit, Qt::Key_Eacute, QString("é"), Qt::NoModifier);
    EXPECT_EQ(w.CalendarEdit->text(), "12-19é") << "a two-byte character counts two";
}

// In the C locale the clock is 12-hour with am or pm, so hour 0 shows as 12; in the German locale
// it is 24-hour with a two-digit hour.
TEST_F(CalendarPage, ClockShowsTheLongTimeFormatOfTheRegionalSettings)
{
    TForm1& w = start();
    logOn();
    const struct
    {
        QLocale region;
        QTime time;
        const char* shown;
    } rows[] = {
        {QLocale::c(), {15, 4, 5}, "3:04:05 pm"},
        {QLocale::c(), {9, 5, 0}, "9:05:00 am"},
        {QLocale::c(), {0, 0, 7}, "12:00:07 am"},
        {QLocale(QLocale::German, QLocale::Germany), {15, 4, 5}, "15:04:05"},
        {QLocale(QLocale::German, QLocale::Germany), {9, 5, 0}, "09:05:00"},
    };
    for (const auto& row : rows) {
        // Region and clock are held for this iteration only, so each row sees just its own.
        const ui::ScopedRegionalSettings region(row.region);
        const ui::ScopedClock clock(QDateTime(QDate(1997, 3, 15), row.time));
        // The handler is called directly instead of waiting for Timer1, so Label8 is set from the
        // fixed clock at once.
        w.Timer1Timer();
        EXPECT_EQ(w.Label8->text(), row.shown) << row.region.name().toStdString();
    }
}

TEST_F(CalendarPage, ClockTicksEverySecond)
{
    TForm1& w = start();
    logOn();
    EXPECT_TRUE(w.Timer1->isActive());
    // The interval is checked before the test changes it below.
    EXPECT_EQ(w.Timer1->interval(), 1000);
    // The ticks themselves are watched at a shorter interval, so that the test need not wait.
    w.Timer1->setInterval(10);
    // From here the label can only change on a real tick of Timer1, which reads this fixed clock.
    const ui::ScopedClock clock(QDateTime(QDate(1997, 3, 15), QTime(23, 59, 58)));
    // qWaitFor keeps the event loop running for up to 3000 ms until the label matches; on failure
    // the label is printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Label8->text() == "11:59:58 pm"; }, 3000))
        << w.Label8->text().toStdString();
}

TEST_F(CalendarPage, GridShowsAWholeMonthOfSixWeeksInsideThePage)
{
    QTableView* view = showMarch1997();
    ASSERT_NE(view, nullptr);
    TForm1& w = *form;
    QWidget* page = w.TabbedNotebook1->page(TForm1::CalendarPage);
    // The page's rectangle in window coordinates, so it can be compared with the window's own
    // rectangle.
    const QRect pageInWindow(page->mapTo(&w, QPoint()), page->size());
    ASSERT_TRUE(w.rect().contains(pageInWindow));
    // Seven model rows: the row of day names at index 0 and six week rows, 1 to 6.
    ASSERT_EQ(view->model()->rowCount(), 7);
    const QStringList dayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    for (int column = 0; column < 7; ++column) {
        EXPECT_EQ(view->model()->index(0, column).data().toString(), dayNames[column]);
        // Only the top row and the last week row are checked; with every column looped, that
        // covers all four edges of the table.
        for (int row : {0, 6}) {
            const QRect cell = view->visualRect(view->model()->index(row, column));
            EXPECT_TRUE(view->viewport()->rect().contains(cell)) << row << "," << column;
            // The cell is mapped from viewport to page coordinates, so a cell cut off by the page
            // fails here even if the viewport shows it.
            EXPECT_TRUE(page->rect().contains(QRect(view->viewport()->mapTo(page, cell.topLeft()), cell.size())))
                << row << "," << column;
        }
    }
    // The header opens on Sun, so column 1 is Monday.
    EXPECT_EQ(view->model()->index(6, 1).data().toString(), "31");
    // The grid's right edge must lie left of each of these widgets, so the grid overlaps none of
    // them.
    for (QWidget* beside : std::initializer_list<QWidget*>{w.Label9, w.Button25, w.Label14, w.CalendarEdit})
        EXPECT_LT(w.Calendar1->geometry().right(), beside->x()) << beside->objectName().toStdString();
}

TEST_F(CalendarPage, ClickingADaySetsItAndTheLabelFollowsTheMonth)
{
    QTableView* view = showMarch1997();
    ASSERT_NE(view, nullptr);
    TForm1& w = *form;
    // Row 4, Thursday: 20 March; row 6, Tuesday: 1 April, shown after the month's last days.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(4, 4)).center());
    EXPECT_EQ(w.Calendar1->selectedDate(), QDate(1997, 3, 20));
    EXPECT_EQ(w.Label5->text(), "March 1997");
    // A day from the next month shown in the table moves the selection into that month, and Label5
    // follows.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(6, 2)).center());
    EXPECT_EQ(w.Calendar1->selectedDate(), QDate(1997, 4, 1));
    EXPECT_EQ(w.Label5->text(), "April 1997");
}

TEST_F(CalendarPage, ArrowKeysStayInTheEntryAndMoveTheGridsDay)
{
    TForm1& w = start();
    logOn();
    // Right after logOn the entry has focus, so the keys below go to it without a click.
    ASSERT_EQ(QApplication::focusWidget(), w.CalendarEdit);
    QTest::keyClicks(w.CalendarEdit, "03-1997");
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}) {
        QTest::keyClick(w.CalendarEdit, key);
        EXPECT_EQ(w.TabbedNotebook1->pageIndex(), TForm1::CalendarPage) << key;
        EXPECT_EQ(QApplication::focusWidget(), w.CalendarEdit) << key;
    }
    // The text is unchanged after the arrow keys, so they did not edit the entry.
    EXPECT_EQ(w.CalendarEdit->text(), "03-1997");

    w.Calendar1->setSelectedDate(QDate(1997, 3, 31));
    // Focus is given to the grid, but it lands on a child; that child is read back, checked to be
    // inside Calendar1, and used as the target of the keys.
    w.Calendar1->setFocus();
    QWidget* grid = QApplication::focusWidget();
    ASSERT_TRUE(w.Calendar1->isAncestorOf(grid));
    const struct
    {
        Qt::Key key;
        QDate after;
    } rows[] = {{Qt::Key_Right, {1997, 4, 1}},
                {Qt::Key_Up, {1997, 3, 25}},
                {Qt::Key_Down, {1997, 4, 1}},
                {Qt::Key_Left, {1997, 3, 31}}};
    for (const auto& row : rows) {
        QTest::keyClick(grid, row.key);
        EXPECT_EQ(w.Calendar1->selectedDate(), row.after) << row.key;
        EXPECT_EQ(w.Label5->text(), labelOf(row.after)) << row.key;
        EXPECT_EQ(w.TabbedNotebook1->pageIndex(), TForm1::CalendarPage) << row.key;
    }
}

TEST_F(CalendarPage, DayCellsAreNamedAsWholeDatesInTheRegionalSettings)
{
    // December 2026 begins on a Tuesday: the table opens on Sunday 29 November.
    const ui::ScopedClock clock(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    start();
    logOn();
    // The grid's first date comes from the clock set before start, so today is 13 December 2026.
    ASSERT_EQ(form->Calendar1->selectedDate(), QDate(2026, 12, 13));
    auto* view = form->Calendar1->findChild<QTableView*>("qt_calendar_calendarview");
    ASSERT_NE(view, nullptr);
    const QLocale german(QLocale::German, QLocale::Germany);
    const struct
    {
        const char* what;
        int row, column;
        QLocale region;
        QString name;
    } rows[] = {
        {"first cell", 1, 0, QLocale::c(), "Sunday, 29 November 2026, previous month"},
        {"first day of the month", 1, 2, QLocale::c(), "Tuesday, 1 December 2026"},
        {"today", 3, 0, QLocale::c(), "Sunday, 13 December 2026"},
        {"last day of the month", 5, 4, QLocale::c(), "Thursday, 31 December 2026"},
        {"first day after", 5, 5, QLocale::c(), "Friday, 1 January 2027, next month"},
        {"last cell", 6, 6, QLocale::c(), "Saturday, 9 January 2027, next month"},
        {"weekday header", 0, 0, QLocale::c(), "Sun"},
        {"first cell", 1, 0, german, "Sonntag, 29. November 2026, previous month"},
        {"today", 3, 0, german, "Sonntag, 13. Dezember 2026"},
        {"last cell", 6, 6, german, "Samstag, 9. Januar 2027, next month"},
        {"weekday header", 0, 6, german, "Sat"},
    };
    for (const auto& row : rows) {
        // The region is held for one row only; the names are read while it is in force.
        const ui::ScopedRegionalSettings region(row.region);
        EXPECT_EQ(cellName(view, row.row, row.column), row.name)
            << row.what << " in " << row.region.name().toStdString();
    }

    // The names follow the grid when it turns to another month.
    form->Calendar1->setSelectedDate(QDate(2027, 2, 10));
    // The region is set again because each row's region ended with its iteration.
    const ui::ScopedRegionalSettings region(QLocale::c());
    // February 2027 begins on a Monday, so the Sunday that opens its table is 31 January.
    EXPECT_EQ(cellName(view, 1, 0), "Sunday, 31 January 2027, previous month");
}

TEST_F(CalendarPage, EveryDayCellNamesTheDateTheGridShowsThere)
{
    TForm1& w = start();
    logOn();
    auto* view = w.Calendar1->findChild<QTableView*>("qt_calendar_calendarview");
    ASSERT_NE(view, nullptr);
    // The C locale is used so the names can be parsed back with QLocale::c() below.
    const ui::ScopedRegionalSettings region(QLocale::c());
    // Months that begin on every day of the week, and the weeks starting on Sunday and on
    // Monday; February 2026 begins on a Sunday, so its table opens on a whole week before.
    const QDate months[] = {{2026, 2, 1}, {2026, 3, 1}, {2026, 9, 1}, {2026, 4, 1},
                            {2027, 1, 1}, {2026, 5, 1}, {2026, 8, 1}, {2024, 2, 1}};
    for (Qt::DayOfWeek firstDay : {Qt::Sunday, Qt::Monday}) {
        // Every month is checked with the week beginning on Sunday and on Monday.
        w.Calendar1->setFirstDayOfWeek(firstDay);
        for (const QDate& month : months) {
            w.Calendar1->setSelectedDate(month);
            // Month and first weekday number, streamed into every failure of this month.
            const std::string shown = month.toString("MM-yyyy").toStdString() + " from day " + std::to_string(firstDay);
            // Invalid at the start of each month, so the first cell has nothing to be compared
            // with.
            QDate previous;
            // Row 0 holds day names and is skipped.
            for (int row = 1; row < view->model()->rowCount(); ++row) {
                for (int column = 0; column < view->model()->columnCount(); ++column) {
                    const QString name = cellName(view, row, column);
                    // The first two comma-separated parts, weekday and date such as "Sunday, 29
                    // November 2026", are parsed as a long C-locale date; the suffix is left out.
                    const QDate date = QLocale::c().toDate(name.section(", ", 0, 1), QLocale::LongFormat);
                    ASSERT_TRUE(date.isValid()) << shown << ": " << name.toStdString();
                    // The parsed day must match the number the model shows in that cell.
                    EXPECT_EQ(QString::number(date.day()), view->model()->index(row, column).data().toString())
                        << shown << ": " << name.toStdString();
                    if (previous.isValid()) {
                        // Cells read row by row must be consecutive days, across row ends too.
                        EXPECT_EQ(date, previous.addDays(1)) << shown;
                    }
                    previous = date;
                    // month is the first of its month, so an earlier date belongs to the previous
                    // month and any other month number to the next.
                    const QString beside = date < month                    ? ", previous month"
                                           : date.month() != month.month() ? ", next month"
                                                                           : "";
                    // mid(2) drops the leading comma and space; for days of the shown month both
                    // sides are empty.
                    EXPECT_EQ(name.section(", ", 2), beside.mid(2)) << shown << ": " << name.toStdString();
                }
            }
            // Whatever weekday the month begins on, the first cell is always from the month
            // before.
            EXPECT_TRUE(cellName(view, 1, 0).endsWith("previous month")) << shown;
        }
    }
}

} // namespace

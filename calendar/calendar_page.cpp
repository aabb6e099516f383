// SPDX-License-Identifier: GPL-3.0-or-later
// calendar/ — the calendar page: the month grid, its stepping, the MM-YYYY entry and the clock.
//
// Label5 follows the grid: every change of the held date, by these handlers, a click on a day
// or an arrow key in the grid, refreshes it (the page binds RefreshMonthLabel to the grid's
// change), so the label names the month on show even when a handler fails part-way.
#include "app/main_window.h"

#include "app/page_table.h"
#include "ui/calendar_grid.h"
#include "ui/conversions.h"
#include "ui/dialogs.h"
#include "ui/dispatcher.h"
#include "ui/edit.h"
#include "ui/notebook.h"
#include "ui/placement.h"
#include "ui/regional_settings.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

namespace {

// The entry's MM-YYYY form: its length in bytes and where the month and the year stand.
constexpr int EntryLength = 7;
constexpr int MonthAt = 0, MonthLength = 2;
constexpr int YearAt = 3, YearLength = 4;

const QString DateFormatMessage = QStringLiteral("Invalid date format.\nuse MM-YYYY format.");

// The long time format of the regional settings without its time zone; a 12-hour clock with
// "am" and "pm" where none are set.
QString longTimeFormat(const QLocale& region)
{
    if (region.language() == QLocale::C)
        return QStringLiteral("h:mm:ss ap");
    static const QRegularExpression timeZone(QStringLiteral("\\s*\\bt+\\b"));
    return region.timeFormat(QLocale::LongFormat).remove(timeZone).trimmed();
}

// A step of one month. Days past 28 are clamped before the month that meets February; a 31st
// goes to the 30th except from July forward and from August back, where a 31st follows; so a
// step never meets a day that the new month lacks.
struct MonthStep
{
    int towardsFebruary;
    int keepsThe31st;
    int lastOfYear;
    int firstOfNextYear;
    int by;
};
constexpr MonthStep Forward{1, 7, 12, 1, +1};
constexpr MonthStep Back{3, 8, 1, 12, -1};

void stepMonth(ui::CalendarGrid& grid, const MonthStep& step)
{
    const int day = grid.day();
    const int month = grid.month();
    if (day > 28 && month == step.towardsFebruary)
        grid.setDay(28);
    // The present day, 28 after the clamp: January 31 turns into 27 going forward.
    if (day == 31 && month != step.keepsThe31st)
        grid.setDay(grid.day() - 1);
    if (grid.month() == step.lastOfYear) {
        grid.setYear(grid.year() + step.by);
        grid.setMonth(step.firstOfNextYear);
    } else {
        grid.setMonth(grid.month() + step.by);
    }
}

} // namespace

void TForm1::buildCalendarPage()
{
    QWidget* page = TabbedNotebook1->page(CalendarPage);
    Label5 = ui::placeLabel(page, "Label5", {}, {4, 4, 121, 18});
    Label5->setFont(ui::face(QStringLiteral("Times New Roman"), 13, true));
    Label8 = ui::placeLabel(page, "Label8", {}, {126, 6, 100, 16});
    Calendar1 = ui::named(new ui::CalendarGrid(page), "Calendar1");
    Calendar1->setFont(ui::face(QStringLiteral("Times New Roman"), 13));
    // The grid shows a month of six weeks whole between the labels and the foot of the page, left
    // of the Month and Year buttons, in a smaller face where the one the system gives is wider or
    // taller than the one the page was laid out with.
    constexpr int GridLeft = 4, GridTop = 22, StepColumn = 234, Gap = 4;
    const int pageHeight = TabbedNotebook1->pageSize().height();
    Calendar1->fitInto({GridLeft, GridTop, StepColumn - Gap - GridLeft, pageHeight - Gap - GridTop}, 13);

    Label9 = ui::placeLabel(page, "Label9", QStringLiteral("Month"), {StepColumn, 4, 46, 18});
    Button25 = ui::placeButton(page, "Button25", QStringLiteral("<"), {StepColumn, GridTop, 15, 20});
    Button26 = ui::placeButton(page, "Button26", QStringLiteral(">"), {251, GridTop, 15, 20});
    Label10 = ui::placeLabel(page, "Label10", QStringLiteral("Year"), {282, 4, 46, 18});
    Button21 = ui::placeButton(page, "Button21", QStringLiteral("<"), {282, GridTop, 15, 20});
    Button23 = ui::placeButton(page, "Button23", QStringLiteral(">"), {299, GridTop, 15, 20});
    for (ui::Button* step : {Button25, Button26, Button21, Button23})
        step->setFont(ui::face(font().family(), 13, true));

    Label14 =
        ui::placeLabel(page, "Label14", QStringLiteral("Use buttons or enter mm-yyyy:"), {StepColumn, 48, 106, 36});
    Label14->setWordWrap(true);
    for (QLabel* label : {Label9, Label10, Label14})
        ui::fitText(label, 13);
    CalendarEdit = ui::named(new ui::Edit(page), "CalendarEdit");
    CalendarEdit->setGeometry(234, 84, 70, 22);
    CalendarEdit->setMaxBytes(7);
    quillbox::app::placeReturnButton(*this, CalendarPage, {276, 124, 60, 26});

    Timer1 = ui::named(new QTimer(this), "Timer1");
    Timer1->setInterval(1000);
    Timer1->start();

    ui::onClick(Button26, [this] { Button26Click(); });
    ui::onClick(Button25, [this] { Button25Click(); });
    ui::onClick(Button23, [this] { Button23Click(); });
    ui::onClick(Button21, [this] { Button21Click(); });
    ui::connectHandler(CalendarEdit, &ui::Edit::keyPressed, [this](QChar key) { CalendarEditKeyPress(key); });
    ui::connectHandler(Calendar1, &QCalendarWidget::selectionChanged, [this] { RefreshMonthLabel(); });
    ui::connectHandler(Timer1, &QTimer::timeout, [this] { Timer1Timer(); });
}

void TForm1::Button26Click()
{
    stepMonth(*Calendar1, Forward);
}

void TForm1::Button25Click()
{
    stepMonth(*Calendar1, Back);
}

void TForm1::Button23Click()
{
    Calendar1->setYear(Calendar1->year() + 1);
}

void TForm1::Button21Click()
{
    Calendar1->setYear(Calendar1->year() - 1);
}

void TForm1::CalendarEditKeyPress(QChar Key)
{
    if (Key != QChar(13))
        return;
    const QString entry = CalendarEdit->text();
    if (entry.toUtf8().size() < EntryLength) {
        ui::dialogs().message(DateFormatMessage);
        return;
    }
    // The character between month and year is never looked at: 03/1997 reads as 03-1997.
    const int month = ui::StrToInt(entry.mid(MonthAt, MonthLength));
    if (month < 1 || month > 12)
        ui::dialogs().message(DateFormatMessage);
    else
        Calendar1->setMonth(month);
    Calendar1->setYear(ui::StrToInt(entry.mid(YearAt, YearLength)));
}

void TForm1::Timer1Timer()
{
    const QLocale region = ui::regionalSettings();
    Label8->setText(region.toString(ui::now().time(), longTimeFormat(region)));
    ui::fitText(Label8, 13);
}

void TForm1::RefreshMonthLabel()
{
    Label5->setText(MonthNames->at(Calendar1->month() - 1) + QLatin1Char(' ') + QString::number(Calendar1->year()));
    ui::fitText(Label5, 13);
}

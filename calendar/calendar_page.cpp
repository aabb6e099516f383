// calendar/ — the calendar page: the month grid, its stepping, the MM-YYYY entry and the clock.
//
// Label5 follows the grid: every change of the held date, by these handlers, a click on a day
// or an arrow key in the grid, refreshes it (the window binds RefreshMonthLabel to the grid's
// change), so the label names the month on show even when a handler fails part-way.
#include "app/main_window.h"

#include "ui/calendar_grid.h"
#include "ui/conversions.h"
#include "ui/dialogs.h"
#include "ui/edit.h"
#include "ui/regional_settings.h"

#include <QLabel>
#include <QRegularExpression>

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
}

void TForm1::RefreshMonthLabel()
{
    Label5->setText(MonthNames->at(Calendar1->month() - 1) + QLatin1Char(' ') + QString::number(Calendar1->year()));
}

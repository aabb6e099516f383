#include "ui/calendar_grid.h"

#include "ui/error.h"
#include "ui/regional_settings.h"

namespace ui {

CalendarGrid::CalendarGrid(QWidget* parent) : QCalendarWidget(parent)
{
    setLocale(QLocale::c());
    setFirstDayOfWeek(Qt::Sunday);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setNavigationBarVisible(false);
    setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    setSelectedDate(now().date());
}

int CalendarGrid::year() const
{
    return selectedDate().year();
}

int CalendarGrid::month() const
{
    return selectedDate().month();
}

int CalendarGrid::day() const
{
    return selectedDate().day();
}

void CalendarGrid::setYear(int year)
{
    if (year > 0 && year != this->year())
        encode(year, month(), day());
}

void CalendarGrid::setMonth(int month)
{
    if (month > 0 && month <= 12 && month != this->month())
        encode(year(), month, day());
}

void CalendarGrid::setDay(int day)
{
    if (day > 0 && day <= selectedDate().daysInMonth() && day != this->day())
        encode(year(), month(), day);
}

void CalendarGrid::encode(int year, int month, int day)
{
    if (year > 9999 || !QDate::isValid(year, month, day))
        throw Error(QStringLiteral("Invalid argument to date encode"));
    setSelectedDate(QDate(year, month, day));
}

} // namespace ui

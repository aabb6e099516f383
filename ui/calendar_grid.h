#pragma once

#include <QCalendarWidget>

namespace ui {

// A month grid that holds one date and shows its month, weeks starting on Sunday. The year, the
// month and the day are set one at a time: a value of 0 or less, a month above 12, a day
// beyond the held month and a value equal to the present one are ignored; a combination that
// is no date fails with "Invalid argument to date encode" and keeps the held date.
class CalendarGrid : public QCalendarWidget
{
    Q_OBJECT

public:
    explicit CalendarGrid(QWidget* parent = nullptr);

    int year() const;
    int month() const;
    int day() const;
    void setYear(int year);
    void setMonth(int month);
    void setDay(int day);

private:
    void encode(int year, int month, int day);
};

} // namespace ui

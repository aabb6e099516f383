// SPDX-License-Identifier: GPL-3.0-or-later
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

    // Takes the size its header row and six week rows need at the top left of an area, in its
    // face at the largest size, up to a size in pixels, at which they fit the area.
    void fitInto(const QRect& area, int pixels);

private:
    void encode(int year, int month, int day);
};

} // namespace ui

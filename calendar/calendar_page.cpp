// calendar/ — the calendar page: the month grid, its stepping, the MM-YYYY entry and the clock.
#include "app/main_window.h"

#include "ui/calendar_grid.h"

#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

namespace {

// The system's long time format without its time zone; a 12-hour clock with "am" and "pm"
// where the system sets none.
QString longTimeFormat()
{
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return QStringLiteral("h:mm:ss ap");
    static const QRegularExpression timeZone(QStringLiteral("\\s*\\bt+\\b"));
    return system.timeFormat(QLocale::LongFormat).remove(timeZone).trimmed();
}

} // namespace

void TForm1::Timer1Timer()
{
    Label8->setText(QLocale::system().toString(QTime::currentTime(), longTimeFormat()));
}

void TForm1::RefreshMonthLabel()
{
    Label5->setText(MonthNames->at(Calendar1->month() - 1) + QLatin1Char(' ') + QString::number(Calendar1->year()));
}

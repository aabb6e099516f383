// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/calendar_grid.h"

#include "ui/error.h"
#include "ui/placement.h"
#include "ui/regional_settings.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QTableView>

namespace ui {
namespace {

// The object name of the calendar's day table view; the factory and the constructor both find the
// view by it.
constexpr const char* DayViewName = "qt_calendar_calendarview";

// The date a cell of the grid's table shows, or none for a header cell. The table always opens
// with at least one day of the month before, as the grid draws it.
QDate dateOfCell(const CalendarGrid& grid, int row, int column)
{
    // A shown horizontal header takes row 0 and a shown vertical header takes column 0, so day
    // cells start one step further in; this grid's constructor turns the vertical header off, so
    // firstColumn is 0 here.
    const int firstRow = grid.horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1;
    const int firstColumn = grid.verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
    if (row < firstRow || column < firstColumn)
        return {};
    const QDate first(grid.yearShown(), grid.monthShown(), 1);
    // Counts the cells of the previous month before day 1. With the month starting on a Wednesday
    // (3) and weeks on Sunday (7), (3 - 7 + 7) % 7 = 3, so Sunday to Tuesday of the month before
    // lead the row.
    int daysBefore = (first.dayOfWeek() - grid.firstDayOfWeek() + 7) % 7;
    // A month that starts on the first day of the week would give 0, but the table still opens
    // with a whole week of the month before, so 0 becomes 7.
    if (daysBefore == 0)
        daysBefore = 7;
    // Continuing the Wednesday example with a header row: row 1, column 0 gives 0 - 3 = -3, three
    // days before the first, which is the Sunday of the month before.
    return first.addDays((row - firstRow) * 7 + column - firstColumn - daysBefore);
}

QString nameOfDay(const CalendarGrid& grid, const QDate& date)
{
    QString name = regionalSettings().toString(date, QLocale::LongFormat);
    // Months are counted as year * 12 + month so the comparison holds across a year's end:
    // December 2023 (24288) is below January 2024 (24289).
    const int shown = grid.yearShown() * 12 + grid.monthShown();
    const int month = date.year() * 12 + date.month();
    if (month < shown)
        name += QStringLiteral(", previous month");
    else if (month > shown)
        name += QStringLiteral(", next month");
    return name;
}

// One cell of the day table. Qt's own cells are named by the model's day number alone, which
// leaves a screen reader user guessing at the month, and cannot be told otherwise: the grid's
// view only works with its own model, so a proxy in between is not an option.
class DayCell final : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    // The grid and the view are held through QPointer, so a cell that outlives them reports itself
    // invalid instead of reaching freed widgets.
    DayCell(CalendarGrid* grid, QTableView* view, int row, int column)
        : grid_(grid), view_(view), row_(row), column_(column)
    {
    }

    // A cell is valid while both widgets live and the view's model still has an index at its row
    // and column.
    bool isValid() const override { return grid_ && view_ && index().isValid(); }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // The parent is whatever interface Qt gives for the view, which is a DayTable when the factory
    // below accepts it.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name) {
            const QDate date = dateOfCell(*grid_, row_, column_);
            // A cell with a date is named by the long date and its month's relation to the one
            // shown; a header cell has no date and keeps the model's display text.
            return date.isValid() ? nameOfDay(*grid_, date) : index().data(Qt::DisplayRole).toString();
        }
        if (kind == QAccessible::Description)
            return index().data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect cell = view_->visualRect(index());
        // visualRect is in viewport coordinates, while an accessible rectangle is on the screen,
        // so the top left is mapped to global coordinates.
        return QRect(view_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        state.focused = view_->hasFocus() && view_->currentIndex() == index();
        // A cell scrolled or clipped out of the viewport is reported invisible.
        state.invisible = !view_->viewport()->rect().intersects(view_->visualRect(index()));
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the table cell interface is offered; any other kind yields nullptr.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override
    {
        return isValid() && view_->selectionModel() && view_->selectionModel()->isSelected(index());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    // The index is rebuilt from the stored place on every call, so the cell always describes
    // whatever the model now shows there.
    QModelIndex index() const { return view_ && view_->model() ? view_->model()->index(row_, column_) : QModelIndex(); }

    QPointer<CalendarGrid> grid_;
    QPointer<QTableView> view_;
    int row_;
    int column_;
};

// The grid's day table, listing its cells row by row as Qt's own table does, so the focus
// events the view sends point at the right child.
class DayTable final : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    DayTable(CalendarGrid* grid, QTableView* view) : QAccessibleWidget(view, QAccessible::Table), grid_(grid) {}
    // Deletes the cell interfaces this table registered with Qt.
    ~DayTable() override { forgetCells(); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return rowCount() * columnCount(); }
    QAccessibleInterface* child(int index) const override
    {
        const int columns = columnCount();
        // Children are numbered row by row: with 7 columns, child 9 is row 1, column 2.
        return index >= 0 && index < childCount() ? cellAt(index / columns, index % columns) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* cell = child ? dynamic_cast<const DayCell*>(child) : nullptr;
        // Only the interface registered for that place counts; a DayCell left over from before
        // forgetCells, or from another table, gives -1.
        if (!cell ||
            QAccessible::accessibleInterface(cells_.value(key(cell->rowIndex(), cell->columnIndex()))) != child)
            return -1;
        return cell->rowIndex() * columnCount() + cell->columnIndex();
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point arrives in screen coordinates and is mapped into the viewport before the view
        // looks it up.
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        // Cells are made on first request and cached by place, so every request for one place
        // returns the same interface and id until the cache is cleared.
        const quint64 at = key(row, column);
        if (const QAccessible::Id id = cells_.value(at))
            return QAccessible::accessibleInterface(id);
        auto* cell = new DayCell(grid_, view(), row, column);
        // Once registered, the cell belongs to Qt's registry and is freed only through
        // deleteAccessibleInterface.
        cells_.insert(at, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    int selectedCellCount() const override { return static_cast<int>(selectedIndexes().size()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (const QModelIndex& index : selectedIndexes())
            cells.append(cellAt(index.row(), index.column()));
        return cells;
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    // The grid selects one day, never a whole row or column.
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    int columnCount() const override { return view()->model() ? view()->model()->columnCount() : 0; }
    // Without a model the table has no rows or columns, so childCount is 0 and cellAt refuses
    // every place.
    int rowCount() const override { return view()->model() ? view()->model()->rowCount() : 0; }

    void modelChange(QAccessibleTableModelChangeEvent* event) override
    {
        // A cell knows its place, not its date, so only a change of shape makes cells stale.
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
            forgetCells();
    }

private:
    // The widget is the view given to the constructor.
    QTableView* view() const { return static_cast<QTableView*>(widget()); }
    // Packs the row into the high 32 bits and the column into the low 32: row 2, column 3 gives
    // 0x0000000200000003.
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

    QModelIndexList selectedIndexes() const
    {
        return view()->selectionModel() ? view()->selectionModel()->selectedIndexes() : QModelIndexList();
    }

    // After this, cellAt makes and registers fresh cells on demand.
    void forgetCells()
    {
        for (const QAccessible::Id id : std::as_const(cells_))
            QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    QPointer<CalendarGrid> grid_;
    // Mutable because the const cellAt fills it.
    mutable QHash<quint64, QAccessible::Id> cells_;
};

// Accepts only a table view named as the day view with a CalendarGrid among its ancestors; for
// anything else it returns nullptr, so Qt's own interfaces are used.
QAccessibleInterface* dayTableFactory(const QString&, QObject* object)
{
    auto* view = qobject_cast<QTableView*>(object);
    if (!view || view->objectName() != QLatin1String(DayViewName))
        return nullptr;
    // The view need not be the grid's direct child, so the whole parent chain is searched.
    for (QObject* above = view->parent(); above; above = above->parent())
        if (auto* grid = qobject_cast<CalendarGrid*>(above))
            return new DayTable(grid, view);
    return nullptr;
}

} // namespace

CalendarGrid::CalendarGrid(QWidget* parent) : QCalendarWidget(parent)
{
    // The C locale keeps the header's short day names the same on every system.
    setLocale(QLocale::c());
    setFirstDayOfWeek(Qt::Sunday);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Without the navigation bar, the shown month moves only when the selected date does.
    setNavigationBarVisible(false);
    // The range runs from year 1 to 9999, the same upper bound encode enforces.
    setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    setSelectedDate(now().date());
    // A day table's interface is made only when none exists yet, so any interface made earlier is
    // deleted below; the next query then passes through this factory.
    QAccessible::installFactory(&dayTableFactory);
    // Setting up the grid may already have made Qt's own interface for the day table.
    if (auto* view = findChild<QTableView*>(DayViewName))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(view)));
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
    // A month change keeps the day, so it can fail: with 31 January held, setMonth(2) asks for 31
    // February, encode throws, and the date stays.
    if (month > 0 && month <= 12 && month != this->month())
        encode(year(), month, day());
}

void CalendarGrid::setDay(int day)
{
    // The day is bounded by the held month: on any February, setDay(30) is ignored without an
    // error.
    if (day > 0 && day <= selectedDate().daysInMonth() && day != this->day())
        encode(year(), month(), day);
}

void CalendarGrid::fitInto(const QRect& area, int pixels)
{
    // The grid's size follows its face, so each size is tried on the grid itself.
    QFont face = font();
    // The font is applied to the grid itself, so that minimumSizeHint reflects the size being
    // tried.
    const auto tryFace = [this, &face](int size) {
        face.setPixelSize(size);
        setFont(face);
    };
    // The test leaves the grid in whichever size it tried last, so the size largestFittingSize
    // returns is applied once more afterwards.
    tryFace(largestFittingSize(pixels, [&](int size) {
        tryFace(size);
        const QSize needed = minimumSizeHint();
        return needed.width() <= area.width() && needed.height() <= area.height();
    }));
    // The grid takes exactly its minimum size at the area's top left, not the whole area.
    setGeometry(QRect(area.topLeft(), minimumSizeHint()));
}

void CalendarGrid::encode(int year, int month, int day)
{
    // QDate::isValid rejects days such as 30 February, and years above 9999 are refused to match
    // the grid's date range.
    if (year > 9999 || !QDate::isValid(year, month, day))
        throw Error(QStringLiteral("Invalid argument to date encode"));
    setSelectedDate(QDate(year, month, day));
}

} // namespace ui

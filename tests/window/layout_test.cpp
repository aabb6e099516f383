// SPDX-License-Identifier: GPL-3.0-or-later
// The window's layout with whatever faces the system puts in place of the ones it asks for. ctest
// runs this test once per font set of fonts/, each a fontconfig configuration given in
// FONTCONFIG_FILE, and each run sets the desktop's font to 9, 10, 11 and 12 points (the window
// takes the desktop's family and sizes its faces in pixels, so that a larger desktop font must
// not move anything). On the logon panel, on the tabs, on every page and in every form of the
// Options page, every text shows whole in its rectangle, every caption fits its button, no two
// controls overlap or leave the area they are on, and the calendar shows its header and six week
// rows whole beside its Month and Year buttons.
#include "options/option_modes.h"
#include "ui/button.h"
#include "ui/calendar_grid.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTableView>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string nameOf(const QWidget* control)
{
    return control->objectName().toStdString();
}

// A control's place in the window.
QRect inWindow(const QWidget* control)
{
    return QRect(control->parentWidget()->mapTo(control->window(), control->pos()), control->size());
}

// A frame drawn around other controls, which they may lie in.
bool isFrame(const QWidget* widget)
{
    return widget->metaObject() == &QFrame::staticMetaObject;
}

// A caption as it reads, its access key's mark taken out.
QString readable(QString caption)
{
    static const QRegularExpression mark(QStringLiteral("&(.)"));
    return caption.replace(mark, QStringLiteral("\\1"));
}

void expectTextWhole(const QLabel* label)
{
    if (label->text().isEmpty())
        return;
    const QRect area = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine);
    const QRect needed = label->fontMetrics().boundingRect(area, flags, label->text());
    EXPECT_TRUE(area.contains(needed)) << nameOf(label) << " needs " << needed.width() << "x" << needed.height()
                                       << " for \"" << label->text().toStdString() << "\" and has " << area.width()
                                       << "x" << area.height();
}

void expectCaptionWhole(const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    // The style draws a picture with a gap of 4 pixels before the caption.
    const int picture = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    const QFontMetrics metrics = button->fontMetrics();
    const int width = picture + metrics.horizontalAdvance(readable(button->text()));
    EXPECT_LE(width, contents.width()) << nameOf(button) << " \"" << button->text().toStdString() << "\"";
    EXPECT_LE(metrics.height(), contents.height()) << nameOf(button) << " \"" << button->text().toStdString() << "\"";
}

// An edit's line of text is as high as its font.
void expectLineWhole(const QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    EXPECT_LE(edit->fontMetrics().height(), contents.height() - margins.top() - margins.bottom()) << nameOf(edit);
}

// The controls shown on an area (the logon panel or a page) and over it on the window, each whole
// on what it lies on, with its text whole, and none overlapping another; a control may lie in a
// frame, but wholly.
void expectWhole(QWidget* area)
{
    std::vector<QWidget*> controls;
    for (QWidget* parent : {area, area->window()})
        for (QWidget* control : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (control->isVisible() && !control->isWindow() && !control->isAncestorOf(area))
                controls.push_back(control);
    ASSERT_FALSE(controls.empty());
    for (QWidget* control : controls) {
        EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry()))
            << nameOf(control) << " leaves " << nameOf(control->parentWidget());
        if (const auto* label = qobject_cast<const QLabel*>(control))
            expectTextWhole(label);
        if (const auto* button = qobject_cast<const QPushButton*>(control))
            expectCaptionWhole(button);
        if (const auto* edit = qobject_cast<const QLineEdit*>(control))
            expectLineWhole(edit);
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* one = controls[i];
            QWidget* other = controls[j];
            if (!inWindow(one).intersects(inWindow(other)) || (isFrame(one) && isFrame(other)))
                continue;
            if (isFrame(one) || isFrame(other)) {
                const auto [frame, inside] = isFrame(one) ? std::pair(one, other) : std::pair(other, one);
                EXPECT_TRUE(inWindow(frame).contains(inWindow(inside)))
                    << nameOf(inside) << " crosses the frame " << nameOf(frame);
            } else {
                ADD_FAILURE() << nameOf(one) << " and " << nameOf(other) << " overlap";
            }
        }
    }
}

// The calendar's header and its six week rows show whole: each cell inside the grid's table, and
// the day's name or number inside its cell.
void expectWholeMonth(QTableView* table)
{
    ASSERT_EQ(table->model()->rowCount(), 7);
    for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 7; ++column) {
            const QModelIndex index = table->model()->index(row, column);
            const QRect cell = table->visualRect(index);
            const std::string where = std::to_string(row) + "," + std::to_string(column);
            EXPECT_TRUE(table->viewport()->rect().contains(cell)) << "cell " << where << " is cut";
            const QVariant font = index.data(Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : table->font());
            const QString text = index.data().toString();
            EXPECT_LE(metrics.horizontalAdvance(text), cell.width()) << where << " " << text.toStdString();
            EXPECT_LE(metrics.height(), cell.height()) << where << " " << text.toStdString();
        }
    }
}

// Runs with the desktop's font at the number of points of the parameter.
class Layout : public WindowTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        desktopFont_ = QApplication::font();
        QFont desktop = desktopFont_;
        desktop.setPointSize(GetParam());
        QApplication::setFont(desktop);
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        QApplication::setFont(desktopFont_);
    }

    QWidget* showPage(int page)
    {
        clickTab(page);
        EXPECT_EQ(form->TabbedNotebook1->pageIndex(), page);
        return form->TabbedNotebook1->page(page);
    }

private:
    QFont desktopFont_;
};

// The set this run is for is the one fontconfig gives: its face in place of "Times New Roman" is
// the one ctest names. A set whose fonts are not installed would try another set's faces instead.
TEST(FontSet, StandsInForTheFacesTheWindowAsksFor)
{
    const char* expected = std::getenv("QUILLBOX_SERIF_FACE");
    if (!expected)
        GTEST_SKIP() << "QUILLBOX_SERIF_FACE names the face the font set puts for Times New Roman";
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Times New Roman"))).family(), QString::fromUtf8(expected));
}

TEST_P(Layout, LogonPanelAndEveryPageShowWhole)
{
    TForm1& w = start();
    {
        SCOPED_TRACE("logon panel");
        ASSERT_TRUE(w.FirstStartLabel->isVisible());
        expectWhole(w.Panel1);
    }
    logOn();
    const QFontMetrics tabFace = w.TabbedNotebook1->fontMetrics();
    for (int page = 0; page < w.TabbedNotebook1->count(); ++page) {
        const QString caption = w.TabbedNotebook1->pageName(page);
        SCOPED_TRACE(caption.toStdString());
        // The tab's frame takes a pixel above its caption.
        EXPECT_LT(tabFace.height(), w.TabbedNotebook1->tabRect(page).height());
        EXPECT_LT(tabFace.horizontalAdvance(caption), w.TabbedNotebook1->tabRect(page).width());
        expectWhole(showPage(page));
    }
}

TEST_P(Layout, CalendarShowsEveryMonthWholeBesideItsButtons)
{
    TForm1& w = startAndLogOn();
    QWidget* page = showPage(TForm1::CalendarPage);
    auto* table = w.Calendar1->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(table, nullptr);
    // March 1997 begins on a Saturday and ends in the sixth week row; the month label is at its
    // widest on one month or another.
    std::vector<QDate> dates{{1997, 3, 15}};
    for (int month = 1; month <= 12; ++month)
        dates.emplace_back(2026, month, 15);
    for (const QDate& date : dates) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        w.Calendar1->setSelectedDate(date);
        expectWholeMonth(table);
        expectWhole(page);
    }
    w.Calendar1->setSelectedDate(dates.front());
    EXPECT_EQ(table->model()->index(6, 1).data().toString(), "31") << "the sixth week row holds the 31st";
}

TEST_P(Layout, EveryFormOfTheOptionsPageShowsWhole)
{
    using namespace quillbox::options;
    TForm1& w = startAndLogOn();
    QWidget* page = showPage(TForm1::OptionsPage);
    {
        SCOPED_TRACE("general directions");
        expectWhole(page);
    }
    const struct
    {
        const char* name;
        std::function<void()> open;
    } forms[] = {
        {"New Password", [&w] { w.NewPasswordButton->click(); }},
        {"Rename Tabs", [&w] { w.RenameTabsButton->click(); }},
        {"Protection", [&w] { w.ProtectionButton->click(); }},
        // The forms a protected directory shows.
        {"New Password, protected", [&w] { openForm(w, ProtectedNewPassword); }},
        {"Unprotect", [&w] { openForm(w, Unprotect); }},
        {"Finish protecting", [&w] { openForm(w, FinishProtect); }},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        form.open();
        ASSERT_TRUE(w.CancelButton->isVisible());
        expectWhole(page);
        w.CancelButton->click();
    }
    {
        SCOPED_TRACE("after Change Font");
        dialogs.nextFont = QFont(QStringLiteral("Times New Roman"), 16, QFont::Bold);
        w.ChangeFontButton->click();
        ASSERT_EQ(w.AccountsMemo->font().pointSize(), 16);
        expectWhole(page);
        expectWhole(showPage(TForm1::FirstTextPage));
    }
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(DesktopFontPoints, Layout, ::testing::Values(9, 10, 11, 12),
                         [](const ::testing::TestParamInfo<int>& points) {
                             return std::to_string(points.param) + "pt";
                         });

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// One user's journey through Quillbox, told as a single story on the real window: first start,
// logon, typing on three pages, Return, the calculator, the calendar, Find and Sort, a new password
// and new tab names, closing, and a second start over the same directory.
#include "ui/button.h"
#include "ui/calendar_grid.h"
#include "ui/edit.h"
#include "ui/find_dialog.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace {

constexpr int Phones = 3;
constexpr int Notes = 9;

// The line cipher's shift table as the project fixes it: the k-th byte of every line, counted from
// 0, is stored shifted up by Shifts[k % 10], modulo 256.
constexpr std::array<int, 10> Shifts{5, 2, 8, 3, 11, 7, 6, 10, 9, 3};

// Reads a data file by hand: lines of enciphered UTF-8, each ending in CR LF, nothing else.
QStringList decipher(const QByteArray& file)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < file.size()) {
        const qsizetype end = file.indexOf("\r\n", start);
        if (end < 0) {
            ADD_FAILURE() << "the file ends without CR LF after its last line";
            break;
        }
        QByteArray line = file.mid(start, end - start);
        for (qsizetype k = 0; k < line.size(); ++k)
            line[k] = static_cast<char>(static_cast<unsigned char>(line[k]) - Shifts[k % Shifts.size()]);
        EXPECT_TRUE(QString::fromUtf8(line).toUtf8() == line) << "line " << lines.size() + 1 << " is not UTF-8";
        lines.append(QString::fromUtf8(line));
        start = end + 2;
    }
    return lines;
}

class Journey : public WindowTest
{
protected:
    // Types each line and presses Enter after it, as the user does. A key beyond ASCII goes as the
    // text it types, as a keyboard layout that has it sends it.
    static void typeLines(QWidget* memo, const QStringList& lines)
    {
        for (const QString& line : lines) {
            for (const QChar c : line) {
                if (c.unicode() < 0x80)
                    QTest::keyClick(memo, static_cast<char>(c.unicode()));
                else
                    QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
            QTest::keyClick(memo, Qt::Key_Return);
        }
    }

    static void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

    QStringList fileLines(const QString& name) const { return decipher(fileBytes(name)); }
};

TEST_F(Journey, FromTheFirstStartToASecondStartOverTheSameFiles)
{
    // First start: the settings files appear with the defaults.
    TForm1& w = start();
    EXPECT_EQ(fileLines("qbxh.dat"), (QStringList{"marmalade", "", "Times New Roman", "10"}));
    EXPECT_EQ(fileLines("qbxg.dat"), (QStringList{"Accounts", "Phone #s", "Passwords", "Address", "Dates", "To Do",
                                                  "Email", "Notes", "Misc."}));

    // A wrong password is refused, the right one admits.
    QTest::keyClicks(w.Edit1, "marmelade");
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    EXPECT_EQ(dialogs.messages, std::vector<QString>{"Invalid Password"});
    ASSERT_TRUE(w.Panel1->isVisible());
    QTest::keyClicks(w.Edit1, "marmalade");
    click(w.BitBtn1);
    ASSERT_FALSE(w.Panel1->isVisible());
    ASSERT_TRUE(w.TabbedNotebook1->isVisible());
    dialogs.messages.clear();

    // Text typed on three pages; leaving a page saves it, Return saves the last one.
    QStringList accounts{"Bank 1234-5678", "Card 4000 0000 0000 0002"};
    const QStringList phones{"Zed 555 0101", "Anna 555 0199", "Mike 555 0123"};
    const QStringList notes{"Caf\u00e9 on Tuesday, 5 \u20ac", "", "bring the \u00bdkg of plums"};
    clickTab(TForm1::FirstTextPage);
    typeLines(w.AccountsMemo, accounts);
    clickTab(Phones);
    EXPECT_EQ(fileLines("qbxa.dat"), accounts);
    typeLines(w.PhonesMemo, phones);
    clickTab(Notes);
    EXPECT_EQ(fileLines("qbxb.dat"), phones);
    typeLines(w.Memo2, notes);
    click(w.Button5);
    ASSERT_TRUE(w.Panel1->isVisible());
    EXPECT_EQ(fileLines("qbxj.dat"), notes);

    // Logon again: the same page, the same text.
    QTest::keyClicks(w.Edit1, "marmalade");
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    ASSERT_FALSE(w.Panel1->isVisible());
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Notes);
    EXPECT_EQ(w.Memo2->lines(), notes);

    // The calculator, by its keys.
    clickTab(TForm1::CalculatorPage);
    for (ui::Button* key : {w.btn1, w.btn2, w.btnMultiply, w.btn3, w.btnPlus, w.btn4})
        click(key);
    EXPECT_EQ(w.edtExpression->text(), "12*3+4");
    click(w.btnEquals);
    EXPECT_EQ(w.edtExpression->text(), "40");

    // The calendar: a month typed, then a step forward by its button.
    clickTab(TForm1::CalendarPage);
    QTest::keyClick(w.CalendarEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.CalendarEdit, "03-1997");
    QTest::keyClick(w.CalendarEdit, Qt::Key_Return);
    EXPECT_EQ(w.Calendar1->selectedDate().month(), 3);
    EXPECT_EQ(w.Calendar1->selectedDate().year(), 1997);
    EXPECT_EQ(w.Label5->text(), w.MonthNames->at(2) + " 1997");
    click(w.Button26);
    EXPECT_EQ(w.Calendar1->selectedDate().month(), 4);
    EXPECT_EQ(w.Label5->text(), w.MonthNames->at(3) + " 1997");

    // Find and Sort on the phone page, read again from its file.
    clickTab(Phones);
    EXPECT_EQ(w.PhonesMemo->lines(), phones);
    click(w.Button9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.FindDialog1->isVisible(); }));
    auto* findText = w.FindDialog1->findChild<QLineEdit*>();
    ASSERT_NE(findText, nullptr);
    QTest::keyClicks(findText, "Mike");
    QPushButton* findNext = nullptr;
    for (QPushButton* button : w.FindDialog1->findChildren<QPushButton*>())
        if (button->text() == "&Find Next")
            findNext = button;
    ASSERT_NE(findNext, nullptr);
    click(findNext);
    EXPECT_EQ(w.PhonesMemo->textCursor().selectedText(), "Mike") << "exactly the match";
    EXPECT_TRUE(dialogs.messages.empty());
    QTest::keyClick(findText, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.FindDialog1->isVisible(); }));
    click(w.Button32);
    const QStringList sortedPhones{"Anna 555 0199", "Mike 555 0123", "Zed 555 0101"};
    EXPECT_EQ(w.PhonesMemo->lines(), sortedPhones);

    // A new password and new tab names on the Options page.
    clickTab(TForm1::OptionsPage);
    EXPECT_EQ(fileLines("qbxb.dat"), sortedPhones);
    click(w.NewPasswordButton);
    QTest::keyClicks(w.PasswordEdit, "quince");
    click(w.SaveButton);
    EXPECT_EQ(dialogs.messages,
              std::vector<QString>{"New password will go into effect the next time you start Quillbox."});
    EXPECT_EQ(fileLines("qbxh.dat"), (QStringList{"quince", "", "Times New Roman", "10"}));
    const QStringList names{"Bank", "Calls", "Keys", "Homes", "Days", "Chores", "Mail", "Jottings", "Odds"};
    click(w.RenameTabsButton);
    QTest::keyClick(w.TabsMemo, Qt::Key_A, Qt::ControlModifier);
    typeLines(w.TabsMemo, names);
    click(w.SaveButton);
    EXPECT_EQ(textPageCaptions(*form), names);
    EXPECT_EQ(fileLines("qbxg.dat"), names);

    // One more line on the first page, saved by closing the window.
    clickTab(TForm1::FirstTextPage);
    QTest::keyClick(w.AccountsMemo, Qt::Key_End, Qt::ControlModifier);
    accounts.append("Safe box 17");
    typeLines(w.AccountsMemo, {accounts.back()});
    ASSERT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(fileLines("qbxa.dat"), accounts);
    EXPECT_TRUE(dialogs.errors.empty());

    // A second start over the same directory.
    form.reset();
    dialogs.messages.clear();
    TForm1& next = start();
    EXPECT_EQ(textPageCaptions(*form), names);
    logOn("marmalade");
    EXPECT_EQ(dialogs.messages, std::vector<QString>{"Invalid Password"}) << "the old password is refused";
    ASSERT_TRUE(next.Panel1->isVisible());
    logOn("quince");
    ASSERT_FALSE(next.Panel1->isVisible());
    const struct
    {
        int page;
        ui::Memo* memo;
        QStringList lines;
    } pages[] = {{TForm1::FirstTextPage, next.AccountsMemo, accounts},
                 {Phones, next.PhonesMemo, sortedPhones},
                 {Notes, next.Memo2, notes}};
    for (const auto& page : pages) {
        clickTab(page.page);
        EXPECT_EQ(page.memo->lines(), page.lines) << names[page.page - TForm1::FirstTextPage].toStdString();
    }
    EXPECT_TRUE(dialogs.errors.empty());
}

} // namespace

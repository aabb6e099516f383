// SPDX-License-Identifier: GPL-3.0-or-later
// The idle lock: after a period without input an open window locks as Return locks it, saving
// the page on show first, and a failed save does not keep it open; open boxes and dialogs are
// closed first; a period of zero never locks. The lock's clock is stopped and moved on by the
// tests, so they tell the very moment it locks without waiting for it.
#include "app/idle_lock.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/find_dialog.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDialog>
#include <QFrame>
#include <QMessageBox>
#include <QTimer>

using quillbox::app::IdleLock;
using quillbox::app::ScopedIdleClock;
using namespace std::chrono_literals;

namespace {

constexpr int Accounts = 2;
constexpr std::chrono::milliseconds Period = IdleLock::DefaultPeriod;

class IdleLockTest : public WindowTest
{
protected:
    bool locked() const { return form->Panel1->isVisible(); }
};

TEST_F(IdleLockTest, LocksAfterThePeriodSavingThePageOnShowFirst)
{
    ScopedIdleClock clock;
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    w.AccountsMemo->setFocus();
    QTest::keyClicks(w.AccountsMemo, "bank 1234");
    IdleLock lock(w, Period);

    clock.advance(Period);
    ASSERT_TRUE(locked());
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"bank 1234"}));
    EXPECT_FALSE(w.AccountsMemo->changed());
    EXPECT_FALSE(w.TabbedNotebook1->isEnabled()) << "locked as Return locks";
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(w.Edit1));
    EXPECT_TRUE(dialogs.errors.empty());

    logOn();
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Accounts) << "the page in front stays";
    clock.advance(Period);
    EXPECT_TRUE(locked()) << "and locks again after the next period";
}

// The lock comes one period after the last input, to the millisecond: neither sooner nor a
// period later.
TEST_F(IdleLockTest, LocksOnePeriodAfterTheLastInput)
{
    const struct
    {
        const char* name;
        std::vector<std::chrono::milliseconds> inputs; // since the lock was made
        std::chrono::milliseconds locksAt;
    } rows[] = {
        {"no input", {}, Period},
        {"input at minute 4", {4min}, 14min},
        {"input a moment before the period ends", {Period - 1ms}, 2 * Period - 1ms},
        {"input at minutes 4 and 12", {4min, 12min}, 22min},
        {"inputs in two periods", {9min, 18min}, 28min},
    };
    TForm1& w = startAndLogOn();
    for (const auto& row : rows) {
        if (locked())
            logOn();
        ScopedIdleClock clock;
        IdleLock lock(w, Period);
        std::chrono::milliseconds elapsed{0};
        const auto moveTo = [&](std::chrono::milliseconds moment) {
            clock.advance(moment - elapsed);
            elapsed = moment;
        };
        for (const std::chrono::milliseconds input : row.inputs) {
            moveTo(input);
            QTest::keyClick(w.CalendarEdit, Qt::Key_Shift);
        }
        moveTo(row.locksAt - 1ms);
        EXPECT_FALSE(locked()) << row.name;
        moveTo(row.locksAt);
        EXPECT_TRUE(locked()) << row.name;
    }
}

TEST_F(IdleLockTest, LocksEvenWhenThePageCannotBeSavedAndKeepsItsText)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    w.AccountsMemo->setLines({QString(256, 'x')});
    ScopedIdleClock clock;
    IdleLock lock(w, Period);

    clock.advance(Period);
    ASSERT_TRUE(locked());
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(dialogs.errors.front().startsWith("Cannot save the page Accounts: its line 1 is longer"));
    EXPECT_TRUE(w.AccountsMemo->changed());
    EXPECT_EQ(w.AccountsMemo->lines(), QStringList{QString(256, 'x')});
    EXPECT_FALSE(QFileInfo::exists(path("qbxa.dat")));

    logOn();
    EXPECT_EQ(dialogs.errors.size(), 2u) << "the page's error comes back after the logon";
    w.AccountsMemo->setLines({"fixed"});
    clock.advance(Period);
    ASSERT_TRUE(locked());
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"fixed"}));
    EXPECT_EQ(dialogs.errors.size(), 2u);
}

// Boxes and the font dialog as the program shows them: modal, in event loops of their own.
class RealBoxes : public RecordingDialogs
{
public:
    void message(const QString& text) override
    {
        RecordingDialogs::message(text);
        ui::makeMessageBox(text, QApplication::activeWindow())->exec();
    }
    std::optional<QFont> chooseFont(const QFont& seed) override
    {
        fontSeeds.push_back(seed);
        QFontDialog dialog(seed, QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted ? std::optional<QFont>(dialog.selectedFont()) : std::nullopt;
    }
};

// Once the boxes are closed the window locks at once: what the closing posted is all that runs
// before it, and the clock does not move on.
TEST_F(IdleLockTest, ClosesOpenBoxesAndDialogsAsIfCancelledThenLocksAtOnce)
{
    RealBoxes boxes;
    ui::ScopedDialogs real(boxes);
    TForm1& w = startAndLogOn();
    // Only so that a box the lock left open fails the test instead of holding it up.
    bool leftOpen = false;
    QTimer rescue;
    rescue.callOnTimeout([&] {
        while (QWidget* modal = QApplication::activeModalWidget()) {
            leftOpen = true;
            modal->close();
        }
    });
    rescue.start(20s);

    // The font dialog, opened from the Options page, as if cancelled: no font is taken.
    clickTab(TForm1::OptionsPage);
    const QFont before = w.AccountsMemo->font();
    const QByteArray settings = fileBytes("qbxh.dat");
    {
        ScopedIdleClock clock;
        IdleLock lock(w, Period);
        // The period ends while the dialog runs its own event loop.
        QTimer::singleShot(0, [&clock] { clock.advance(Period); });
        w.ChangeFontButton->click(); // returns once the dialog has closed
        QCoreApplication::processEvents();
        ASSERT_TRUE(locked());
    }
    EXPECT_EQ(boxes.fontSeeds.size(), 1u);
    EXPECT_EQ(w.AccountsMemo->font(), before);
    EXPECT_EQ(fileBytes("qbxh.dat"), settings);

    // The modeless find dialog and a message box over it, from a search that found nothing.
    logOn();
    clickTab(Accounts);
    w.AccountsMemo->setLines({"bank 1234"});
    w.FindButton->click();
    ASSERT_TRUE(w.FindDialog1->isVisible());
    w.FindDialog1->setFindText("absent");
    {
        ScopedIdleClock clock;
        IdleLock lock(w, Period);
        QTimer::singleShot(0, [&clock] { clock.advance(Period); });
        emit w.FindDialog1->findNext();
        QCoreApplication::processEvents();
        ASSERT_TRUE(locked());
    }
    EXPECT_EQ(boxes.messages, std::vector<QString>{"Text not found."});
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"bank 1234"}));
    EXPECT_FALSE(w.FindDialog1->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(leftOpen);
}

TEST_F(IdleLockTest, InputStartsThePeriodAgain)
{
    ScopedIdleClock clock;
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    w.AccountsMemo->setFocus();
    IdleLock lock(w, 1s);
    // A key every 50 ms for two and a half periods: no lock while the user types.
    bool lockedWhileTyping = false;
    for (int keys = 0; keys < 50; ++keys) {
        clock.advance(50ms);
        lockedWhileTyping = lockedWhileTyping || locked();
        QTest::keyClick(w.AccountsMemo, Qt::Key_Shift);
    }
    EXPECT_FALSE(lockedWhileTyping);
    EXPECT_FALSE(locked());
    clock.advance(1s);
    EXPECT_TRUE(locked()) << "once the typing stops";
}

TEST_F(IdleLockTest, APeriodOfZeroNeverLocks)
{
    TForm1& w = startAndLogOn();
    {
        // On the real clock, nothing is left to run.
        IdleLock lock(w, 0ms);
        QCoreApplication::processEvents();
        EXPECT_FALSE(locked());
    }
    ScopedIdleClock clock;
    IdleLock lock(w, 0ms);
    clock.advance(24h);
    EXPECT_FALSE(locked());
}

} // namespace

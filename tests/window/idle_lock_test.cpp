// The idle lock: after a period without input an open window locks as Return locks it, saving
// the page on show first; a failed save does not keep it open; open boxes and
// dialogs are closed first; a period of zero never locks. Periods are short here.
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
#include <QSignalSpy>
#include <QTimer>

using quillbox::app::IdleLock;
using namespace std::chrono_literals;

namespace {

constexpr int Accounts = 2;

class IdleLockTest : public WindowTest
{
protected:
    bool locked() const { return form->Panel1->isVisible(); }
    // Waits, handling events, until the window is locked; false when it is not within a while.
    bool becomesLocked() const
    {
        return QTest::qWaitFor([this] { return locked(); }, 10000);
    }
};

TEST_F(IdleLockTest, LocksAfterThePeriodSavingThePageOnShowFirst)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    w.AccountsMemo->setFocus();
    QTest::keyClicks(w.AccountsMemo, "bank 1234");
    IdleLock lock(w, 100ms);

    ASSERT_TRUE(becomesLocked());
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"bank 1234"}));
    EXPECT_FALSE(w.AccountsMemo->changed());
    EXPECT_FALSE(w.TabbedNotebook1->isEnabled()) << "locked as Return locks";
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(w.Edit1));
    EXPECT_TRUE(dialogs.errors.empty());

    logOn();
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Accounts) << "the page in front stays";
    EXPECT_TRUE(becomesLocked()) << "and locks again after the next period";
}

TEST_F(IdleLockTest, LocksEvenWhenThePageCannotBeSavedAndKeepsItsText)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    w.AccountsMemo->setLines({QString(256, 'x')});
    IdleLock lock(w, 100ms);

    ASSERT_TRUE(becomesLocked());
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(dialogs.errors.front().startsWith("Cannot save the page Accounts: its line 1 is longer"));
    EXPECT_TRUE(w.AccountsMemo->changed());
    EXPECT_EQ(w.AccountsMemo->lines(), QStringList{QString(256, 'x')});
    EXPECT_FALSE(QFileInfo::exists(path("qbxa.dat")));

    logOn();
    EXPECT_EQ(dialogs.errors.size(), 2u) << "the page's error comes back after the logon";
    w.AccountsMemo->setLines({"fixed"});
    ASSERT_TRUE(becomesLocked());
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

TEST_F(IdleLockTest, ClosesOpenBoxesAndDialogsAsIfCancelledThenLocks)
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
        IdleLock lock(w, 100ms);
        w.ChangeFontButton->click(); // returns once the dialog has closed
        ASSERT_TRUE(becomesLocked());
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
        IdleLock lock(w, 100ms);
        emit w.FindDialog1->findNext();
        ASSERT_TRUE(becomesLocked());
    }
    EXPECT_EQ(boxes.messages, std::vector<QString>{"Text not found."});
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"bank 1234"}));
    EXPECT_FALSE(w.FindDialog1->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(leftOpen);
}

TEST_F(IdleLockTest, InputStartsThePeriodAgain)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    w.AccountsMemo->setFocus();
    IdleLock lock(w, 1s);
    // A key every 50 ms for two and a half periods: no lock while the user types.
    int keys = 0;
    bool lockedWhileTyping = false;
    QTimer typing;
    typing.callOnTimeout([&] {
        lockedWhileTyping = lockedWhileTyping || locked();
        QTest::keyClick(w.AccountsMemo, Qt::Key_Shift);
        if (++keys == 50)
            typing.stop();
    });
    typing.start(50ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys == 50; }, 30000));
    EXPECT_FALSE(lockedWhileTyping);
    EXPECT_FALSE(locked());
    EXPECT_TRUE(becomesLocked()) << "once the typing stops";
}

TEST_F(IdleLockTest, APeriodOfZeroNeverLocks)
{
    TForm1& w = startAndLogOn();
    IdleLock lock(w, 0ms);
    QTimer later;
    later.setSingleShot(true);
    QSignalSpy spy(&later, &QTimer::timeout);
    later.start(500ms);
    ASSERT_TRUE(spy.wait());
    EXPECT_FALSE(locked());
}

} // namespace

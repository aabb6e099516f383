// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a whole: closing with a page that cannot be saved, the program ending with help
// still open, keys on buttons and tabs, the boxes' titles, the lock on the logon panel and on
// the data directory.
#include "app/application.h"
#include "store/data_directory.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/help_window.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLockFile>
#include <QMessageBox>
#include <QTimer>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Page indices of the notebook, as clickTab, tabRect and pageIndex count them; Phones is the page
// whose data file is qbxb.dat, as the error text in the first test shows.
constexpr int Accounts = 2;
constexpr int Phones = 3;

using Shell = WindowTest;

// qbxb.dat is made readable only, so saving the Phones page on close fails. The first close must
// show the file error before the question, and with the recorder's default answer keep the window
// open and the typed line unsaved. Setting nextAnswer to true lets the second close through after
// asking again, and the file still holds its old bytes.
TEST_F(Shell, ClosingWithAPageThatCannotBeSavedAsksAndStayingIsTheDefault)
{
    writeFile("qbxb.dat", dataFile({"locked"}));
    QFile::setPermissions(path("qbxb.dat"), QFile::ReadOwner);
    TForm1& w = startAndLogOn();
    clickTab(Phones);
    w.PhonesMemo->appendLine("typed");
    const QStringList typed = w.PhonesMemo->lines();
    // Drops whatever starting up recorded, so the comparison below sees only the errors that
    // closing raises.
    dialogs.errors.clear();

    w.close();
    EXPECT_TRUE(w.isVisible()) << "staying is the default answer";
    EXPECT_EQ(dialogs.errors, std::vector<QString>{"Cannot create file qbxb.dat."}) << "the error comes first";
    EXPECT_EQ(dialogs.questions, std::vector<QString>{"The changes to the page Phone #s could not be saved. Close "
                                                      "Quillbox anyway and lose them?"});
    EXPECT_EQ(w.PhonesMemo->lines(), typed);
    EXPECT_TRUE(w.PhonesMemo->changed());

    dialogs.nextAnswer = true;
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(fileBytes("qbxb.dat"), dataFile({"locked"}));
}

// Here the Accounts page can be saved, so closing writes qbxa.dat and asks no question.
TEST_F(Shell, ClosingAsksNothingWhenThePageIsSaved)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    w.AccountsMemo->appendLine("kept");
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"kept"}));
}

// Runs the real program loop. A zero-delay timer fires once the loop runs: it finds the main form,
// opens the help window with BitBtn3 and presses Exit with BitBtn2. The test passes only if run
// returns 0 without the 60-second guard firing. run works on the current directory, so the test
// points that at a fresh temporary one and restores the old one at the end.
TEST(Quitting, ExitWithTheHelpWindowOpenEndsTheProgram)
{
    QTemporaryDir directory;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(directory.path());
    bool helpShown = false;
    bool timedOut = false;
    QTimer::singleShot(0, [&] {
        TForm1* form = nullptr;
        // Keeps the first TForm1 among the top-level windows; the help window and any others are
        // skipped.
        for (QWidget* top : QApplication::topLevelWidgets())
            form = form ? form : qobject_cast<TForm1*>(top);
        ASSERT_TRUE(form);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        form->BitBtn3->click(); // the real help window, not a recorder
        for (QWidget* top : QApplication::topLevelWidgets())
            helpShown = helpShown || (dynamic_cast<ui::HelpWindow*>(top) && top->isVisible());
        form->BitBtn2->click();
    });
    // Only so that a window left open fails the test instead of holding it up.
    QTimer::singleShot(60000, [&] {
        timedOut = true;
        QApplication::closeAllWindows();
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(quillbox::app::run(), 0);
    EXPECT_FALSE(timedOut) << "the event loop went on after Exit";
    EXPECT_TRUE(helpShown);
    QDir::setCurrent(previous);
}

// Return on a focused button clicks it: Help records topic 55, OK with a password logs on, the
// calculator's Button28 returns to the logon panel, and Exit closes the window.
TEST_F(Shell, EnterOnAFocusedButtonPressesIt)
{
    TForm1& w = start();
    w.BitBtn3->setFocus();
    QTest::keyClick(w.BitBtn3, Qt::Key_Return);
    EXPECT_EQ(dialogs.helpTopics, std::vector<int>{55});
    // Keypad Enter comes with the keypad modifier, which keyPressEvent masks out before it checks
    // for a plain press.
    QTest::keyClick(w.BitBtn3, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(dialogs.helpTopics.size(), 2u);

    w.Edit1->setText("marmalade");
    w.BitBtn1->setFocus();
    QTest::keyClick(w.BitBtn1, Qt::Key_Return);
    EXPECT_TRUE(w.TabbedNotebook1->isVisible());
    clickTab(TForm1::CalculatorPage);
    w.Button28->setFocus();
    QTest::keyClick(w.Button28, Qt::Key_Return);
    EXPECT_TRUE(w.Panel1->isVisible()) << "Return, a plain button";

    w.BitBtn2->setFocus();
    QTest::keyClick(w.BitBtn2, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible()) << "Exit";
}

// Switching page would save Accounts and load Phones. The missing qbxa.dat and the empty Phones
// memo show that neither happened, and the focus stays in the Accounts memo.
TEST_F(Shell, RightClickOnATabDoesNothing)
{
    writeFile("qbxb.dat", dataFile({"phones"}));
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    w.AccountsMemo->appendLine("unsaved");
    w.AccountsMemo->setFocus();
    QTest::mouseClick(w.TabbedNotebook1, Qt::RightButton, {}, w.TabbedNotebook1->tabRect(Phones).center());
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Accounts);
    EXPECT_EQ(QApplication::focusWidget(), w.AccountsMemo) << "not even the focus moves";
    EXPECT_FALSE(QFileInfo::exists(path("qbxa.dat"))) << "no save";
    EXPECT_TRUE(w.PhonesMemo->lines().isEmpty()) << "no load";
}

TEST(Boxes, TitlesAreTheApplicationTitleAndTheProgramFileNameAlone)
{
    EXPECT_EQ(ui::makeErrorBox("x")->windowTitle(), "Quillbox");
    EXPECT_EQ(ui::makeMessageBox("x")->windowTitle(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    // Qt appends an application display name, once one is set, to every window title that does
    // not end with it; the title "Quillbox" comes from the application's name instead.
    const QString name = QCoreApplication::applicationName();
    // Setting only the application name changes the display name that Qt reports, which shows that
    // no separate display name has been set.
    QCoreApplication::setApplicationName("probe");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "probe") << "no display name is set";
    QCoreApplication::setApplicationName(name);

    // No is both the default and the escape button, so Return or Escape keeps the window open, as
    // the first test expects.
    const auto question = ui::makeQuestionBox("Close anyway?");
    EXPECT_EQ(question->windowTitle(), "Quillbox");
    EXPECT_EQ(question->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(question->defaultButton(), question->button(QMessageBox::No));
    EXPECT_EQ(question->escapeButton(), question->button(QMessageBox::No));
}

// Selects text in both the Accounts memo and the calculator's line, then presses Return
// (Button28). Afterwards no selection may remain and the program must no longer own the primary
// selection.
TEST_F(Shell, ReturnDropsEverySelection)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    w.AccountsMemo->setLines({"account 1234", "pin 0000"});
    w.AccountsMemo->selectAll();
    w.TabbedNotebook1->setFocus();
    clickTab(TForm1::CalculatorPage);
    w.edtExpression->setText("1+2");
    w.edtExpression->selectAll();
    w.Button28->click();
    EXPECT_FALSE(w.AccountsMemo->textCursor().hasSelection());
    EXPECT_FALSE(w.edtExpression->hasSelectedText());
    EXPECT_FALSE(QGuiApplication::clipboard()->ownsSelection());
}

// While a first DataDirectory holds the lock, run must return 1 with exactly one error naming the
// current directory, and it must write no qbxh.dat. Resetting the first releases the lock for the
// next.
TEST_F(Shell, ASecondQuillboxInTheSameDirectoryIsRefused)
{
    auto first = std::make_unique<quillbox::store::DataDirectory>();
    ASSERT_TRUE(quillbox::app::lockDataDirectory(*first));
    EXPECT_TRUE(first->instanceLocked());
    EXPECT_TRUE(dialogs.errors.empty());

    EXPECT_EQ(quillbox::app::run(), 1);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors.front(), QString("Quillbox is already open in %1. Only one Quillbox can work on the "
                                              "same data at a time: use the window that is open there.")
                                          .arg(QDir::currentPath()));
    EXPECT_FALSE(QFileInfo::exists(path("qbxh.dat"))) << "no window was made";

    first.reset();
    quillbox::store::DataDirectory next;
    EXPECT_TRUE(quillbox::app::lockDataDirectory(next)) << "the directory is free once the first has gone";
}

TEST_F(Shell, ALockLeftByAKilledRunIsTakenOver)
{
    // The child takes the lock file and kills itself with SIGKILL, so nothing removes the file.
    // The parent checks that the child died by a signal and that the file stayed, then expects the
    // lock to be taken over without any error.
    const pid_t child = fork();
    if (child == 0) {
        QLockFile lock(path(quillbox::app::LockFileName));
        // A timeout of 0 tries once without waiting.
        lock.tryLock(0);
        raise(SIGKILL);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(QFileInfo::exists(path(quillbox::app::LockFileName))) << "the killed run left its lock";

    quillbox::store::DataDirectory directory;
    EXPECT_TRUE(quillbox::app::lockDataDirectory(directory));
    EXPECT_TRUE(directory.instanceLocked());
    EXPECT_TRUE(dialogs.errors.empty());
}

} // namespace

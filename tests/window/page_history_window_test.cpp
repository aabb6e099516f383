// SPDX-License-Identifier: GPL-3.0-or-later
// The History button of the text pages on the real main window: where it stands, the versions it
// offers, Restore as an edit the next save keeps the replaced text of, a save its version stops,
// and the dialog closed with its text by the idle lock.
#include "app/idle_lock.h"
#include "app/page_table.h"
#include "store/page_history.h"
#include "ui/button.h"
#include "ui/history_dialog.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QPointer>
#include <QTimer>

namespace {

using quillbox::app::PageTable;

constexpr int Accounts = 2;
constexpr int Phones = 3;

std::vector<QStringList> listedTexts(const std::vector<ui::PageVersion>& versions)
{
    std::vector<QStringList> texts;
    for (const ui::PageVersion& version : versions)
        texts.push_back(version.lines);
    return texts;
}

// Types lines into a memo where its cursor stands, with Return between them.
void typeLines(ui::Memo* memo, const QStringList& lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, lines[i]);
    }
}

class PageHistoryWindow : public WindowTest
{
protected:
    // The texts the History button of the page on show offers, newest first; the dialog is
    // closed without a choice.
    std::vector<QStringList> offered()
    {
        dialogs.historyShown.clear();
        dialogs.nextVersion.reset();
        (form.get()->*PageTable[form->TabbedNotebook1->pageIndex()].text.history.member)->click();
        return listedTexts(dialogs.historyShown);
    }
};

// Its place in the Tab order is checked with the page's other buttons (page_store_window_test).
TEST_F(PageHistoryWindow, EveryTextPageHasItsHistoryButtonBetweenSortAndReturn)
{
    TForm1& w = startAndLogOn();
    for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page) {
        SCOPED_TRACE(page);
        const quillbox::app::TextPage& text = PageTable[page].text;
        ui::Button* history = w.*text.history.member;
        ASSERT_NE(history, nullptr);
        EXPECT_EQ(history->objectName(), text.history.name);
        EXPECT_EQ(history->parentWidget(), w.TabbedNotebook1->page(page));
        EXPECT_EQ(history->text(), "History");
        EXPECT_EQ(history->toolTip(), "Earlier versions of this page");
        EXPECT_LE(history->fontMetrics().horizontalAdvance(history->text()), history->width() - 12)
            << "the caption fits with room to spare";
        EXPECT_TRUE(history->parentWidget()->rect().contains(history->geometry()));
        for (QWidget* other : {static_cast<QWidget*>(w.*text.memo.member), static_cast<QWidget*>(w.*text.save.member),
                               static_cast<QWidget*>(w.*text.find.member), static_cast<QWidget*>(w.*text.sort.member),
                               static_cast<QWidget*>(w.*PageTable[page].back.member)})
            EXPECT_FALSE(history->geometry().intersects(other->geometry())) << other->objectName().toStdString();
    }
}

// A version for each save that replaces the page's file: none for the save that creates it, and
// none for a page only looked at, which is not written at all.
TEST_F(PageHistoryWindow, OnlyASaveThatReplacesThePageFileKeepsAVersion)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    EXPECT_TRUE(offered().empty());
    EXPECT_EQ(dialogs.messages, std::vector<QString>{"The page Accounts has no earlier versions yet: one is kept "
                                                     "each time a save replaces the text the page's file holds."});
    EXPECT_TRUE(dialogs.historyCaptions.empty()) << "no dialog without versions";

    QTest::keyClicks(w.AccountsMemo, "bank 1");
    clickTab(Phones);
    clickTab(Accounts);
    clickTab(Phones);
    clickTab(Accounts);
    EXPECT_FALSE(QFileInfo::exists("qbx-history")) << "created, then only visited";

    w.AccountsMemo->moveCursor(QTextCursor::End);
    typeLines(w.AccountsMemo, {"", "bank 2"});
    w.SaveMemoBtn->click();
    EXPECT_EQ(offered(), std::vector<QStringList>{{"bank 1"}});
    EXPECT_EQ(dialogs.historyCaptions, std::vector<QString>{"Accounts"});
    EXPECT_EQ(quillbox::store::pageVersions("qbxa.dat").size(), 1u);
    EXPECT_TRUE(dialogs.errors.empty());
}

// The user sorts a page by mistake and leaves it, which saves it; back on the page, History gives
// the text from before the Sort. Restore puts it in as an edit: the page counts as changed, Undo
// takes it back, and the save that follows keeps the sorted text as a version.
TEST_F(PageHistoryWindow, RestoreUndoesASortThatWasSavedAndTheNextSaveKeepsTheSortedText)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    typeLines(w.AccountsMemo, {"pin 4321", "bank 1234", "note"});
    clickTab(Phones);
    clickTab(Accounts);
    w.SortBtn->click();
    clickTab(Phones);
    clickTab(Accounts);
    const QStringList sorted{"bank 1234", "note", "pin 4321"};
    const QStringList typed{"pin 4321", "bank 1234", "note"};
    ASSERT_EQ(w.AccountsMemo->lines(), sorted);
    ASSERT_EQ(fileBytes("qbxa.dat"), dataFile({"bank 1234", "note", "pin 4321"}));

    dialogs.nextVersion = 0;
    w.HistoryBtn->click();
    ASSERT_EQ(listedTexts(dialogs.historyShown), std::vector<QStringList>{typed});
    EXPECT_EQ(w.AccountsMemo->lines(), typed);
    EXPECT_TRUE(w.AccountsMemo->changed());
    EXPECT_EQ(QApplication::focusWidget(), w.AccountsMemo);
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"bank 1234", "note", "pin 4321"})) << "an edit, not yet saved";

    QTest::keyClick(w.AccountsMemo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.AccountsMemo->lines(), sorted) << "Undo takes the restore back";
    QTest::keyClick(w.AccountsMemo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.AccountsMemo->lines(), typed);

    clickTab(Phones);
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"pin 4321", "bank 1234", "note"}));
    clickTab(Accounts);
    EXPECT_EQ(offered(), (std::vector<QStringList>{sorted, typed}));
    EXPECT_TRUE(dialogs.errors.empty());
}

// What was typed since the last save is saved before the versions are listed, so that a Restore
// over it loses nothing: it is the newest version once the restored text is saved.
TEST_F(PageHistoryWindow, TextTypedSinceTheLastSaveIsSavedBeforeTheVersionsAreListed)
{
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    QTest::keyClicks(w.AccountsMemo, "old");
    w.SaveMemoBtn->click();
    w.AccountsMemo->moveCursor(QTextCursor::End);
    QTest::keyClicks(w.AccountsMemo, " and new");
    EXPECT_EQ(offered(), std::vector<QStringList>{{"old"}});
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"old and new"}));
    EXPECT_FALSE(w.AccountsMemo->changed());
}

// When the text a save replaces cannot be kept, the save stops before the page file is touched:
// the error says why, the page still counts as changed, and the user stays on it.
TEST_F(PageHistoryWindow, ASaveWhoseVersionCannotBeKeptIsRefusedAndThePageStaysChanged)
{
    writeFile("qbxa.dat", dataFile({"bank 1234"}));
    writeFile("qbx-history", "a file in the folder's place");
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    w.AccountsMemo->moveCursor(QTextCursor::End);
    QTest::keyClicks(w.AccountsMemo, "5");
    clickTab(Phones);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(dialogs.errors.front().startsWith(
        "Cannot save the page Accounts: the text it replaces could not be kept in its history in the folder "
        "qbx-history (Cannot create file qbx-history/qbxa.dat."))
        << dialogs.errors.front().toStdString();
    EXPECT_TRUE(dialogs.errors.front().contains(": Not a directory). The page was not saved"))
        << dialogs.errors.front().toStdString();
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"bank 1234"}));
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Accounts);
    EXPECT_TRUE(w.AccountsMemo->changed());
    EXPECT_EQ(w.AccountsMemo->lines(), (QStringList{"bank 1234", "5"}));
}

// The history dialog as the program shows it: modal, in an event loop of its own.
class RealHistoryDialog : public RecordingDialogs
{
public:
    std::optional<std::size_t> chooseVersion(const QString& caption,
                                             const std::vector<ui::PageVersion>& versions) override
    {
        RecordingDialogs::chooseVersion(caption, versions);
        ui::HistoryDialog dialog(caption, versions, QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted ? dialog.chosen() : std::nullopt;
    }
};

// The idle lock closes the dialog as Close would, with the versions' text, which holds the page's
// old secrets: nothing is restored and no widget of it is left.
TEST_F(PageHistoryWindow, TheIdleLockClosesTheDialogAndNothingOfItStays)
{
    using quillbox::app::IdleLock;
    using quillbox::app::ScopedIdleClock;
    RealHistoryDialog real;
    ui::ScopedDialogs scoped(real);
    writeFile("qbxa.dat", dataFile({"old secret"}));
    TForm1& w = startAndLogOn();
    clickTab(Accounts);
    w.AccountsMemo->setLines({"new secret"});
    w.SaveMemoBtn->click();

    ScopedIdleClock clock;
    IdleLock lock(w, IdleLock::DefaultPeriod);
    QPointer<ui::HistoryDialog> open;
    QTimer::singleShot(0, [&] {
        open = qobject_cast<ui::HistoryDialog*>(QApplication::activeModalWidget());
        ASSERT_FALSE(open.isNull()) << "the dialog is open";
        clock.advance(IdleLock::DefaultPeriod);
    });
    w.HistoryBtn->click(); // returns once the dialog has closed
    QCoreApplication::processEvents();
    EXPECT_TRUE(open.isNull()) << "and is gone";
    EXPECT_TRUE(w.Panel1->isVisible());
    EXPECT_EQ(real.historyShown.size(), 1u);
    logOn();
    EXPECT_EQ(w.AccountsMemo->lines(), QStringList{"new secret"});
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"new secret"}));
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Protected directories on the real window: protecting with a new password and unprotecting on
// the Options page, the logon through the key file, New Password in a protected directory,
// Return wiping the pages and the typed secrets, damaged files and key files, and conversions
// that stopped half-way.
#include "app/page_table.h"
#include "store/data_directory.h"
#include "store/data_file.h"
#include "store/line_cipher.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/find_dialog.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "window_lock_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include <signal.h>
#include <sodium.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <map>

namespace {

// Ends a file's error message, which the window shows after the file name: a damaged page reports
// "qbxa.dat" followed by this text.
const QString Damaged = " has been altered or damaged and cannot be read.";
// The length is given as 8 because the first byte is a null byte; built from the character pointer
// alone, the array would stop at that byte and be empty.
const QByteArray ProtectedTag("\0QBXDAT\1", 8);
// One name per text page, in page order, so the name of a window page is found at the page number
// minus TForm1::FirstTextPage; the nine entries match the nine protected page files counted later.
const QStringList TabNames{"Bank", "Phones", "Secrets", "Homes", "Days", "Chores", "Mail", "Jots", "Odds"};
// A passphrase of 30 bytes, and a password short enough for the settings file of a plain directory.
const QString Passphrase = "quince tart with a drop of rum";
// It is used wherever Unprotect must succeed, since the settings file refuses the longer
// Passphrase when it gets its password line back.
const QString ShortPassword = "quince-42";
// Exact texts of the information messages, compared whole against what the dialogs recorded.
const QString ProtectedMessage = "The pages and tab names are protected.";
const QString UnprotectedMessage = "The pages and tab names are no longer protected.";
const QString InEffectMessage = "The new password is in effect now.";

// The plain lines of each page: page i holds two lines naming it.
std::vector<std::string> pageLines(int page)
{
    // For page 2 the first line is "page 2 line one"; the second line carries two UTF-8 bytes, so
    // every page also tests non-ASCII text.
    return {"page " + std::to_string(page) + " line one", "caf\xC3\xA9 " + std::to_string(page)};
}

QString pageText(int page)
{
    // Each line is followed by a newline, the last one too, which is how the memos' toPlainText()
    // is expected to read back.
    QString text;
    for (const std::string& line : pageLines(page))
        text += QString::fromStdString(line) + '\n';
    return text;
}

QString fileOf(int page)
{
    // Window pages are numbered from TForm1::FirstTextPage, while page files are numbered from 0,
    // so the first text page maps to file 0, which the tests read as qbxa.dat.
    return quillbox::store::DataDirectory::pageFile(page - TForm1::FirstTextPage);
}

// The plain lines a file of the ordinary format holds.
std::vector<std::string> plainLines(const QByteArray& bytes)
{
    // The ordinary format enciphers each line on its own, so parsing the file and then running the
    // line cipher with Decipher gives back the plain lines.
    std::vector<std::string> lines = quillbox::store::parseDataFile(bytes.toStdString());
    quillbox::store::encrypt(lines, quillbox::store::Decipher);
    return lines;
}

// Fixture for protected directories; each test builds its data files in the fixture's directory
// and drives the window through the Options page, with the dialogs' messages, errors and questions
// recorded for checking.
class Protection : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The least work the library allows, so that keys are derived in milliseconds.
        quillbox::store::setKeyFileLimits({crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN});
    }

    // A plain directory with every page, the tab names and the default settings.
    void writePlainDirectory()
    {
        // Writes every text page's file in the ordinary format, then the tab-name file, then a
        // settings file whose first line is the password line that settingsPasswordLine() reads.
        for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
            writeFile(fileOf(page), dataFile(pageLines(page)));
        std::vector<std::string> names;
        for (const QString& name : TabNames)
            names.push_back(name.toStdString());
        writeFile("qbxg.dat", dataFile(names));
        writeFile("qbxh.dat", dataFile({"marmalade", "", "Times New Roman", "10"}));
    }

    // Opens the protection mode, which offers the action.
    void openProtection(const QString& action)
    {
        // The button is clicked on the Options page; the asserts make a test stop if the mode did
        // not open or offers a different action.
        clickTab(TForm1::OptionsPage);
        form->ProtectionButton->click();
        ASSERT_EQ(form->OptionMode, 3);
        ASSERT_EQ(form->SaveButton->text(), action);
    }

    void protect(const QString& password, const QString& confirmation)
    {
        openProtection("Protect");
        // The keys are typed instead of calling setText, so the edits get the same input, and the
        // same undo history, as a user's typing would.
        QTest::keyClicks(form->ProtectionEdit, password);
        QTest::keyClicks(form->ProtectionConfirmEdit, confirmation);
        form->SaveButton->click();
    }

    void unprotect(const QString& password)
    {
        openProtection("Unprotect");
        QTest::keyClicks(form->CurrentPasswordEdit, password);
        form->SaveButton->click();
    }

    void changePassword(const QString& current, const QString& newPassword, const QString& confirmation)
    {
        clickTab(TForm1::OptionsPage);
        form->NewPasswordButton->click();
        ASSERT_EQ(form->OptionMode, 1);
        QTest::keyClicks(form->CurrentPasswordEdit, current);
        QTest::keyClicks(form->PasswordEdit, newPassword);
        QTest::keyClicks(form->PasswordConfirmEdit, confirmation);
        form->SaveButton->click();
    }

    // A plain directory protected in a run of its own.
    void startProtected(const QString& password = Passphrase)
    {
        writePlainDirectory();
        startAndLogOn();
        protect(password, password);
        // The message after << is only evaluated when the assertion fails, and then errors is not
        // empty, so front() is valid.
        ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors.front().toStdString();
        ASSERT_EQ(dialogs.messages, std::vector<QString>{ProtectedMessage});
        // Ending the window stands for quitting the program; clearing the messages keeps this
        // run's confirmation out of what the test counts next.
        form.reset();
        dialogs.messages.clear();
    }

    TForm1& startAndLogOnWith(const QString& password)
    {
        start();
        logOn(password);
        return *form;
    }

    // The data files as they stand.
    std::map<QString, QByteArray> dataFiles() const
    {
        std::map<QString, QByteArray> files;
        // Only file names matching qbx*.dat in the current directory are collected, so other files
        // or directories there, such as the plain subdirectory, do not affect comparisons of
        // before and after.
        for (const QString& name : QDir(path(".")).entryList({"qbx*.dat"}, QDir::Files))
            files[name] = fileBytes(name);
        return files;
    }

    // The logon panel hidden and the notebook shown together mean the logon got through; a refused
    // logon leaves the panel up.
    bool loggedOn() const { return form->Panel1->isHidden() && form->TabbedNotebook1->isVisible(); }

    void returnToLogon()
    {
        form->ReturnBtnClick();
        ASSERT_FALSE(form->Panel1->isHidden());
    }

    // Visits each page so that it is read on show, and compares its text with what
    // writePlainDirectory wrote; a read error would also show up in the dialogs' errors.
    void expectEveryPageReadsBack()
    {
        for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page) {
            clickTab(page);
            EXPECT_EQ(form->pageMemo(page)->toPlainText(), pageText(page)) << "page " << page;
        }
        EXPECT_TRUE(dialogs.errors.empty());
    }

    // A protected file is told apart from the ordinary format by its first eight bytes alone; the
    // rest of the file is not checked here.
    bool isProtectedFile(const QString& name) const { return fileBytes(name).startsWith(ProtectedTag); }

    // at(0) throws if the settings file has no lines, which makes the test fail instead of reading
    // past the end.
    QString settingsPasswordLine() const { return QString::fromStdString(plainLines(fileBytes("qbxh.dat")).at(0)); }

    int protectedPages() const
    {
        int count = 0;
        for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
            count += isProtectedFile(fileOf(page)) ? 1 : 0;
        return count;
    }

    void killProtectHalfWay();
};

TEST_F(Protection, ProtectedPagesTabNamesAndSettingsComeBackAfterARestart)
{
    // Right after protection every page file and the tab-name file carry the tag, the key file has
    // its fixed size, and the password line of the settings file is empty.
    startProtected();
    for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
        EXPECT_TRUE(isProtectedFile(fileOf(page))) << page;
    EXPECT_TRUE(isProtectedFile("qbxg.dat"));
    EXPECT_EQ(fileBytes("qbxp.dat").size(), quillbox::store::KeyFileBytes);
    EXPECT_EQ(settingsPasswordLine(), "") << "the key file proves the password, the settings file holds none";
    EXPECT_EQ(plainLines(fileBytes("qbxh.dat")).at(2), "Times New Roman") << "the other settings stay";

    start();
    // Read before the logon, so the process is already marked not dumpable as soon as a protected
    // directory is opened.
    EXPECT_EQ(prctl(PR_GET_DUMPABLE), 0) << "no core dump and no tracing while a protected directory is open";
    logOn(Passphrase);
    ASSERT_TRUE(loggedOn());
    for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
        EXPECT_EQ(form->TabbedNotebook1->pageCaption(page), TabNames[page - TForm1::FirstTextPage]);
    expectEveryPageReadsBack();

    // A page saved while protected stays protected and reads back.
    clickTab(TForm1::FirstTextPage);
    // The page is saved and then reread by leaving it and coming back, so the check covers both
    // writing and reading with the key.
    form->AccountsMemo->setLines({"new text"});
    form->SaveMemoBtn->click();
    EXPECT_TRUE(isProtectedFile("qbxa.dat"));
    clickTab(TForm1::FirstTextPage + 1);
    clickTab(TForm1::FirstTextPage);
    EXPECT_EQ(form->AccountsMemo->toPlainText(), "new text\n");
}

TEST_F(Protection, OnlyTheRightPasswordOpensAProtectedDirectory)
{
    startProtected();
    start();
    // The wrong entries are an empty password, the built-in one, the right one with a trailing
    // space, and the right one in upper case; each must be refused the same way.
    for (const QString& wrong : {QString(), QString("marmalade"), Passphrase + ' ', Passphrase.toUpper()}) {
        logOn(wrong);
        EXPECT_FALSE(loggedOn()) << wrong.toStdString();
        EXPECT_EQ(dialogs.messages.back(), "Invalid Password");
        // The logon edit is emptied after each failed try, so a typed password never stays in it.
        EXPECT_TRUE(form->Edit1->text().isEmpty());
    }
    logOn(Passphrase);
    EXPECT_TRUE(loggedOn());
}

// The settings file has kept its password in a cipher anyone can undo: such a password, like the
// built-in one, protects nothing.
TEST_F(Protection, ProtectRefusesAPasswordThatMayNotProtectAndChangesNothing)
{
    writePlainDirectory();
    // The settings file gets a password of its own, so the case that reuses it can be told apart
    // from the built-in password.
    writeFile("qbxh.dat", dataFile({"parsnip-9", "", "Times New Roman", "10"}));
    const std::map<QString, QByteArray> before = dataFiles();
    struct Case
    {
        const char* name;
        QString password, confirmation;
    };
    const QString longest(128, 'q');
    start();
    logOn("parsnip-9");
    for (const Case& c : {
             // chopped(1) drops the last character, so the two entries differ only at the end.
             Case{"the entries differ", Passphrase, Passphrase.chopped(1)},
             Case{"7 bytes", "quince7", "quince7"},
             Case{"129 bytes", longest + 'q', longest + 'q'},
             Case{"the built-in password", "marmalade", "marmalade"},
             Case{"the password of the settings file", "parsnip-9", "parsnip-9"},
         }) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        protect(c.password, c.confirmation);
        // The message shown is compared with the refusal the directory itself computes for the
        // same two entries, so the test checks that exactly that refusal reached the user without
        // restating its wording.
        const std::optional<QString> refusal = form->Directory->protectedPasswordRefusal(c.password, c.confirmation);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(dialogs.messages, std::vector<QString>{*refusal});
        EXPECT_TRUE(dialogs.errors.empty());
        // No file may change, byte for byte, for any refused password.
        EXPECT_EQ(dataFiles(), before);
        EXPECT_EQ(form->OptionMode, 3) << "the mode stays open for another try";
        EXPECT_EQ(form->SaveButton->text(), "Protect");
        EXPECT_TRUE(form->ProtectionEdit->text().isEmpty());
        EXPECT_TRUE(form->ProtectionConfirmEdit->text().isEmpty());
        // Focus goes back to the first entry, ready for another try, and both entries are emptied.
        EXPECT_EQ(QApplication::focusWidget(), form->ProtectionEdit);
        // A refused Protect keeps the logon password of the plain directory.
        EXPECT_EQ(form->LogonPassword, "parsnip-9");
        form->CancelButton->click();
    }
}

TEST_F(Protection, ProtectTakesANewPasswordTypedTwiceAndTheNextLogonOfTheRunUsesIt)
{
    writePlainDirectory();
    startAndLogOn();
    protect(Passphrase, Passphrase);
    EXPECT_EQ(dialogs.messages, std::vector<QString>{ProtectedMessage});
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_TRUE(form->ProtectionEdit->isHidden());
    EXPECT_TRUE(form->ProtectionButton->isVisible());
    EXPECT_TRUE(form->LogonPassword.isEmpty()) << "the key file proves the password from now on";
    // After protection the window's settings are reloaded from the file, whose password line is
    // now empty.
    EXPECT_EQ(form->SecretMemo->lines(), (QStringList{"", "", "Times New Roman", "10"}))
        << "the settings in force are those of the file";
    EXPECT_TRUE(isProtectedFile("qbxa.dat"));

    // Return and a new logon in the same run must go through the new key file, not through
    // anything kept in memory.
    returnToLogon();
    logOn("marmalade");
    EXPECT_FALSE(loggedOn()) << "the old password opens nothing";
    logOn(Passphrase);
    ASSERT_TRUE(loggedOn());
    expectEveryPageReadsBack();
    openProtection("Unprotect");
}

TEST_F(Protection, UnprotectRefusesAWrongPasswordAndOneTheSettingsFileCannotKeep)
{
    startProtected();
    startAndLogOnWith(Passphrase);
    const std::map<QString, QByteArray> before = dataFiles();
    // Both a wrong password and the right one are refused here, for different reasons, and neither
    // may touch a file.
    for (const QString& typed : {ShortPassword, Passphrase}) {
        SCOPED_TRACE(typed.toStdString());
        dialogs.messages.clear();
        unprotect(typed);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        // The right password is not "invalid": it is too long for the settings file.
        EXPECT_EQ(dialogs.messages.front() == "Invalid Password", typed != Passphrase);
        EXPECT_TRUE(dialogs.errors.empty());
        EXPECT_EQ(dataFiles(), before);
        EXPECT_EQ(form->SaveButton->text(), "Unprotect") << "the mode stays open for another try";
        EXPECT_TRUE(form->CurrentPasswordEdit->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), form->CurrentPasswordEdit);
        form->CancelButton->click();
    }
}

TEST_F(Protection, UnprotectGivesBackTheOrdinaryFormatAndThePasswordLine)
{
    // The short password is used so that Unprotect can write it back to the password line.
    startProtected(ShortPassword);
    startAndLogOnWith(ShortPassword);
    unprotect(ShortPassword);
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors.front().toStdString();
    EXPECT_EQ(dialogs.messages, std::vector<QString>{UnprotectedMessage});
    EXPECT_TRUE(form->CurrentPasswordEdit->isHidden());
    EXPECT_EQ(form->LogonPassword, ShortPassword);
    EXPECT_TRUE(form->LogonPasswordKnown);
    // The password line of the settings memo holds the password again.
    EXPECT_EQ(form->SecretMemo->line(0), ShortPassword);

    EXPECT_FALSE(QFile::exists(path("qbxp.dat")));
    for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
        EXPECT_EQ(fileBytes(fileOf(page)), dataFile(pageLines(page))) << page;
    EXPECT_EQ(plainLines(fileBytes("qbxg.dat")).at(0), "Bank");
    EXPECT_EQ(settingsPasswordLine(), ShortPassword);

    // The logon of this run and of the next compares with the password line again.
    returnToLogon();
    logOn(ShortPassword);
    EXPECT_TRUE(loggedOn());
    // The Options page offers Protect again, showing the directory counts as plain.
    openProtection("Protect");
    // A restart checks that the next run also logs on through the password line.
    form.reset();
    startAndLogOnWith(ShortPassword);
    EXPECT_TRUE(loggedOn());
    expectEveryPageReadsBack();
}

TEST_F(Protection, NewPasswordInAProtectedDirectoryRefusesAWrongCurrentOneOrAMistypedNewOne)
{
    startProtected();
    startAndLogOnWith(Passphrase);
    const std::map<QString, QByteArray> before = dataFiles();
    struct Case
    {
        const char* name;
        QString current, newPassword, confirmation;
    };
    for (const Case& c : {
             // The wrong current password is one that was never set, while the new entries match
             // each other; the second case has a right current password but new entries that
             // differ in one letter.
             Case{"a wrong current password", ShortPassword, "pear-and-fig", "pear-and-fig"},
             Case{"a typo in the second entry", Passphrase, "pear-and-fig", "pear-and-fog"},
         }) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        changePassword(c.current, c.newPassword, c.confirmation);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_TRUE(dialogs.errors.empty());
        // Neither refusal may write a file or change the key.
        EXPECT_EQ(dataFiles(), before);
        EXPECT_EQ(form->OptionMode, 1) << "the mode stays open for another try";
        for (ui::Edit* box : {form->CurrentPasswordEdit, form->PasswordEdit, form->PasswordConfirmEdit}) {
            EXPECT_TRUE(box->isVisible()) << box->objectName().toStdString();
            EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
        }
        EXPECT_EQ(QApplication::focusWidget(), form->CurrentPasswordEdit);
        form->CancelButton->click();
    }
    returnToLogon();
    // The new password of a refused change must not open the directory afterwards.
    logOn("pear-and-fig");
    EXPECT_FALSE(loggedOn());
    logOn(Passphrase);
    EXPECT_TRUE(loggedOn());
}

TEST_F(Protection, NewPasswordInAProtectedDirectoryTakesEffectAtOnceWithANewDataKey)
{
    startProtected();
    startAndLogOnWith(Passphrase);
    // The settings and one page file are kept as bytes to compare after the change.
    const QByteArray settings = fileBytes("qbxh.dat");
    const QByteArray page = fileBytes("qbxa.dat");
    changePassword(Passphrase, ShortPassword, ShortPassword);
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors.front().toStdString();
    EXPECT_EQ(dialogs.messages, std::vector<QString>{InEffectMessage});
    EXPECT_TRUE(form->PasswordConfirmEdit->isHidden());
    // A protected settings file holds no password, so a password change leaves it unchanged.
    EXPECT_EQ(fileBytes("qbxh.dat"), settings) << "the settings file keeps no password";
    // The page file changes because it is written again under a new data key, even though its text
    // is the same.
    EXPECT_NE(fileBytes("qbxa.dat"), page) << "a new data key";

    returnToLogon();
    logOn(Passphrase);
    EXPECT_FALSE(loggedOn());
    logOn(ShortPassword);
    ASSERT_TRUE(loggedOn());
    expectEveryPageReadsBack();
    openProtection("Unprotect");

    // A restart shows that the new password and data key were written to disk and not only kept in
    // the running window.
    form.reset();
    startAndLogOnWith(ShortPassword);
    ASSERT_TRUE(loggedOn());
    expectEveryPageReadsBack();
}

TEST_F(Protection, ADamagedPageIsReportedShownEmptyAndKeptUntilNewTextIsSaved)
{
    struct Case
    {
        const char* name;
        // Each case builds a damaged file from the intact page file and from the file of another
        // page.
        QByteArray (*damage)(const QByteArray& file, const QByteArray& other);
    };
    const std::array<Case, 3> cases{{
        {"one byte altered",
         [](const QByteArray& file, const QByteArray&) {
             QByteArray altered = file;
             // Flips the lowest bit of byte 40, which leaves the length unchanged.
             altered[40] = static_cast<char>(altered[40] ^ 1);
             return altered;
         }},
        {"truncated", [](const QByteArray& file, const QByteArray&) { return file.left(file.size() - 1); }},
        {"another page's file", [](const QByteArray&, const QByteArray& other) { return other; }},
    }};
    startProtected();
    const QByteArray original = fileBytes("qbxa.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the intact file of the first page, so damage does not build
        // up from one case to the next.
        writeFile("qbxa.dat", c.damage(original, fileBytes("qbxb.dat")));
        const QByteArray damaged = fileBytes("qbxa.dat");
        startAndLogOnWith(Passphrase);
        // Stale text marked as unchanged is put in the memo before the page is shown, so the test
        // can see that a damaged read empties it and does not leave the old text or save it.
        form->AccountsMemo->setLines({"left from before"});
        form->AccountsMemo->setChanged(false);
        clickTab(TForm1::FirstTextPage);
        ASSERT_FALSE(dialogs.errors.empty());
        EXPECT_EQ(dialogs.errors.back(), "qbxa.dat" + Damaged);
        // The damaged page is shown empty instead of keeping the text that was there before.
        EXPECT_TRUE(form->AccountsMemo->toPlainText().isEmpty());

        // Leaving, Return and closing leave the file alone; new text saved replaces it.
        clickTab(TForm1::FirstTextPage + 1);
        clickTab(TForm1::FirstTextPage);
        returnToLogon();
        // Neither leaving the page nor Return may write over the damaged file with the empty page.
        EXPECT_EQ(fileBytes("qbxa.dat"), damaged);
        logOn(Passphrase);
        // Typing marks the memo changed, so saving writes a new protected file in place of the
        // damaged one.
        QTest::keyClicks(form->AccountsMemo, "fresh");
        form->SaveMemoBtn->click();
        EXPECT_TRUE(isProtectedFile("qbxa.dat"));
        EXPECT_NE(fileBytes("qbxa.dat"), damaged);
        // The window is closed and the recorded errors cleared, so that each case counts only its
        // own.
        form.reset();
        dialogs.errors.clear();
    }
}

TEST_F(Protection, AMissingOrDamagedKeyFileRefusesEveryLogon)
{
    startProtected();
    const QByteArray keyFile = fileBytes("qbxp.dat");
    struct Case
    {
        const char* name;
        // An empty array is used to mean that the key file is removed and not written back.
        QByteArray keyFile; // empty: removed
        QString message;
        std::vector<QString> startErrors;
    };
    QByteArray altered = keyFile;
    // Flips the lowest bit of byte 30 of the key file, keeping its size.
    altered[30] = static_cast<char>(altered[30] ^ 1);
    for (const Case& c :
         {Case{"removed",
               {},
               "The key file qbxp.dat is missing, so the protected files of this directory cannot be read with any "
               "password",
               // Without a key file the directory counts as plain, and its tab names are read at start-up.
               {"Cannot read file qbxg.dat: it is protected, but the key file qbxp.dat is missing, or it is damaged."}},
          Case{"altered", altered, "qbxp.dat has been altered or damaged and cannot be read", {}},
          Case{"truncated", keyFile.left(100), "qbxp.dat has been altered or damaged and cannot be read", {}}}) {
        SCOPED_TRACE(c.name);
        // The key file is removed each time and then written back only when the case gives bytes,
        // so every case starts from the state it describes.
        QFile::remove(path("qbxp.dat"));
        if (!c.keyFile.isEmpty())
            writeFile("qbxp.dat", c.keyFile);
        dialogs.errors.clear();
        start();
        // Start-up goes on after a key file problem; only a missing key file leads to an error
        // then, from reading the tab-name file.
        EXPECT_EQ(dialogs.errors, c.startErrors) << "start-up itself goes on";
        // The right and the built-in password get the same message, so the key file is checked
        // before any password is tried.
        for (const QString& password : {Passphrase, QString("marmalade")}) {
            logOn(password);
            EXPECT_FALSE(loggedOn());
            EXPECT_EQ(dialogs.messages.back(), c.message);
        }
        form.reset();
    }
}

TEST_F(Protection, ReturnEmptiesThePagesAndTheNextLogonReadsThePageOnShowAgain)
{
    startProtected();
    startAndLogOnWith(Passphrase);
    // Every page filled, the last one too, and one edited so that it has an undo history.
    expectEveryPageReadsBack();
    clickTab(TForm1::FirstTextPage + 2);
    // FirstTextPage + 2 is window page 4, whose file text this memo must show.
    ASSERT_EQ(form->PasswordsMemo->toPlainText(), pageText(4));
    // The keys go to the memo with focus, so the text is typed at its start and the edit is saved
    // before Return.
    form->PasswordsMemo->setFocus();
    QTest::keyClicks(form->PasswordsMemo, "typed");
    form->SaveMemoBtn->click();
    returnToLogon();
    for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page) {
        ui::Memo* memo = form->pageMemo(page);
        EXPECT_TRUE(memo->toPlainText().isEmpty()) << page;
        // An undo history left after wiping would give the page text back, so it must be empty as
        // well.
        EXPECT_FALSE(memo->document()->isUndoAvailable()) << page << ": wiping clears the undo history";
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(memo);
        ASSERT_TRUE(accessible);
        // The accessible value of the memo must be empty too, since assistive tools read the text
        // that way.
        EXPECT_TRUE(accessible->text(QAccessible::Value).isEmpty()) << page;
    }
    EXPECT_TRUE(form->TempMemo->toPlainText().isEmpty());
    // After Return the directory no longer holds the data key, so every page is read from its file
    // again at the next logon.
    EXPECT_FALSE(form->Directory->unlocked()) << "the data key is wiped";

    logOn(Passphrase);
    // The typed text is at the start of the page, as it was saved before the lock.
    EXPECT_EQ(form->PasswordsMemo->toPlainText(), "typed" + pageText(4));
}

TEST_F(Protection, APageThatCannotBeSavedIsKeptThroughTheLockAndItsErrorComesBack)
{
    startProtected();
    startAndLogOnWith(Passphrase);
    clickTab(TForm1::FirstTextPage + 1);
    clickTab(TForm1::FirstTextPage);
    // The 300-character second line is longer than the 255 bytes a line can hold, so saving this
    // page fails.
    const QStringList unsaved{"kept", QString(300, 'x')};
    form->AccountsMemo->setLines(unsaved);
    const QByteArray before = fileBytes("qbxa.dat");
    // Return tries to save the changed page; the save fails and its error is shown once.
    returnToLogon();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(dialogs.errors.front().contains(": its line 2 is longer")) << dialogs.errors.front().toStdString();
    // The page that could not be saved keeps its text through the lock, while every other page is
    // wiped.
    EXPECT_EQ(form->AccountsMemo->lines(), unsaved) << "nothing is lost";
    EXPECT_TRUE(form->PhonesMemo->toPlainText().isEmpty()) << "the other pages are wiped";
    EXPECT_FALSE(form->Directory->unlocked());

    logOn(Passphrase);
    // After the logon the window is still on the page with unsaved text.
    EXPECT_EQ(form->TabbedNotebook1->pageIndex(), TForm1::FirstTextPage);
    EXPECT_EQ(form->AccountsMemo->lines(), unsaved) << "not read again over the unsaved text";
    // The same save error is shown a second time after the logon, so the user learns again that
    // the page is unsaved.
    EXPECT_EQ(dialogs.errors, std::vector<QString>(2, dialogs.errors.front()));
    // The page file keeps the bytes it had before, since nothing could be saved.
    EXPECT_EQ(fileBytes("qbxa.dat"), before);
}

TEST_F(Protection, ProtectRefusesSettingsThatWouldNotReadBackBeforeAnythingChanges)
{
    writePlainDirectory();
    // A reserved line written elsewhere in a single-byte code page takes more than 255 bytes as text.
    writeFile("qbxh.dat", dataFile({"marmalade", std::string(200, '\xe9'), "Times New Roman", "10"}));
    startAndLogOn();
    protect(Passphrase, Passphrase);
    // The settings are checked before anything is converted: no key file is written and the first
    // page stays in the ordinary format.
    EXPECT_EQ(dialogs.errors, std::vector<QString>{"Cannot save the settings: line 2 of the settings file is longer "
                                                   "than the 255 bytes a line can hold."});
    EXPECT_FALSE(QFile::exists(path("qbxp.dat")));
    EXPECT_FALSE(isProtectedFile("qbxa.dat"));
}

// Without protection the pages are not wiped at Return and keep the text read before.
TEST_F(Protection, AnUnprotectedDirectoryKeepsItsPagesBehindTheLogonPanel)
{
    writePlainDirectory();
    startAndLogOn();
    clickTab(TForm1::FirstTextPage);
    returnToLogon();
    EXPECT_EQ(form->AccountsMemo->toPlainText(), pageText(2));
    EXPECT_FALSE(QFile::exists(path("qbxp.dat")));
}

// A Protect killed after three files, as a crash or a power cut leaves it: the key file and the
// emptied password line in place, three pages protected and the rest in the ordinary format.
void Protection::killProtectHalfWay()
{
    // The key file left by an earlier call is removed first, so each call starts from a plain
    // directory.
    QFile::remove(path("qbxp.dat"));
    writePlainDirectory();
    // The pipe tells the parent the moment the child has converted three files, so the kill comes
    // at a known point of the conversion.
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    // The conversion runs in a forked child so that it can be killed with SIGKILL in the middle,
    // as a crash would stop it, while the test process goes on.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Converts three files, tells the parent, and waits to be killed.
        close(progress[0]);
        try {
            quillbox::store::DataDirectory directory;
            int pages = 0;
            directory.protect(Passphrase, Passphrase, [&](const QString& name) {
                // Only data files are counted, leaving out the key file and the settings file, and
                // the child stops at the third one.
                if (name.startsWith("qbx") && name != "qbxp.dat" && name != "qbxh.dat" && ++pages == 3) {
                    // _exit is used on every way out of the child, so it ends without running the
                    // test process's exit handlers; exit codes 3 to 5 only tell apart failures the
                    // parent does not expect.
                    if (write(progress[1], "3", 1) != 1)
                        _exit(3);
                    // The child waits here until the parent kills it.
                    pause();
                }
            });
        } catch (...) {
            _exit(4);
        }
        _exit(5);
    }
    close(progress[1]);
    char done = 0;
    // Blocks until the child reports three files; a child that ended without reporting closes the
    // pipe, the read returns 0 and the assert fails.
    ASSERT_EQ(read(progress[0], &done, 1), 1);
    close(progress[0]);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must have died from the signal; one that ended with any exit code fails here.
    ASSERT_TRUE(WIFSIGNALED(status));
    // The settings file is set to the state described above, with an empty password line, whatever
    // the child had reached before it was killed.
    writeFile("qbxh.dat", dataFile({"", "", "Times New Roman", "10"}));
    // Exactly three page files are in the protected format, the state the logon tests expect to
    // find.
    ASSERT_EQ(protectedPages(), 3);
}

TEST_F(Protection, ALogonAsksToFinishAProtectThatStoppedHalfWay)
{
    const QString question =
        "Protecting the pages did not finish: some are still in the ordinary format. Finish it now?";
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "Yes" : "No");
        killProtectHalfWay();
        // Clearing the dialogs' record, and setting the answer for the coming question, keeps each
        // loop run apart.
        dialogs = {};
        dialogs.nextAnswer = answer;
        startAndLogOnWith(Passphrase);
        ASSERT_TRUE(loggedOn());
        EXPECT_EQ(dialogs.questions, std::vector<QString>{question});
        // With Yes all nine page files are converted at the logon; with No the three converted
        // ones stay as they were.
        EXPECT_EQ(protectedPages(), answer ? 9 : 3);
        EXPECT_EQ(isProtectedFile("qbxg.dat"), answer);
        // The tab names come out right in both cases, which the test checks only once the logon is
        // done.
        EXPECT_EQ(textPageCaptions(*form), TabNames) << "read once the logon is done";
        expectEveryPageReadsBack();
        if (!answer) {
            // Every file is still read; the Protection mode finishes what was left.
            openProtection("Finish");
            // The Finish action needs no password, so focus goes straight to the Save button.
            EXPECT_EQ(QApplication::focusWidget(), form->SaveButton);
            form->SaveButton->click();
            EXPECT_EQ(dialogs.messages, std::vector<QString>{ProtectedMessage});
            EXPECT_EQ(protectedPages(), 9);
            EXPECT_TRUE(isProtectedFile("qbxg.dat"));
        }
        // Afterwards Unprotect is offered, so the directory counts as fully protected.
        openProtection("Unprotect");
        EXPECT_TRUE(dialogs.errors.empty());
        form.reset();
    }
}

// An Unprotect stopped by a page file it cannot replace: the key file stays until every file is
// converted.
TEST_F(Protection, ALogonAsksToFinishAnUnprotectThatStoppedHalfWay)
{
    const QString question = "Unprotecting the pages did not finish: some are still protected. Finish it now?";
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "Yes" : "No");
        startProtected(ShortPassword);
        startAndLogOnWith(ShortPassword);
        // Making the third page file read-only stops Unprotect when it tries to replace that file.
        QFile::setPermissions(path("qbxc.dat"), QFile::ReadOwner);
        unprotect(ShortPassword);
        ASSERT_EQ(dialogs.errors.size(), 1u);
        EXPECT_TRUE(dialogs.errors.front().contains("qbxc.dat")) << dialogs.errors.front().toStdString();
        EXPECT_TRUE(form->CurrentPasswordEdit->isHidden()) << "the step is done as far as it went";
        // The key file stays after the failed step, because one file is still protected.
        EXPECT_TRUE(QFile::exists(path("qbxp.dat")));
        returnToLogon();
        // Write permission comes back before the logon, so finishing the conversion can succeed
        // there.
        QFile::setPermissions(path("qbxc.dat"), QFile::ReadOwner | QFile::WriteOwner);

        dialogs = {};
        dialogs.nextAnswer = answer;
        logOn(ShortPassword);
        ASSERT_TRUE(loggedOn());
        EXPECT_EQ(dialogs.questions, std::vector<QString>{question});
        // The key file is removed only when the user agrees to finish; with No it stays for the
        // one file still protected.
        EXPECT_EQ(QFile::exists(path("qbxp.dat")), !answer);
        // Only the read-only file was left protected, so one protected page remains with No and
        // none with Yes.
        EXPECT_EQ(protectedPages(), answer ? 0 : 1);
        expectEveryPageReadsBack();
        if (!answer) {
            // Unprotect goes on from where it stopped.
            unprotect(ShortPassword);
            EXPECT_EQ(dialogs.messages, std::vector<QString>{UnprotectedMessage});
            EXPECT_EQ(protectedPages(), 0);
        }
        // In both cases the password line holds the short password again.
        EXPECT_EQ(settingsPasswordLine(), ShortPassword);
        returnToLogon();
        logOn(ShortPassword);
        EXPECT_TRUE(loggedOn()) << "through the password line again";
        EXPECT_TRUE(dialogs.errors.empty());
        form.reset();
        // All data files are removed, so the next loop run builds its protected directory from the
        // start.
        for (const QString& name : QDir(path(".")).entryList({"qbx*.dat"}, QDir::Files))
            QFile::remove(path(name));
    }
}

// A password change stopped by a page file it cannot replace is finished with the new password at
// the next logon, without a word: the user chose it already.
TEST_F(Protection, ALogonFinishesANewPasswordWithoutAsking)
{
    startProtected();
    startAndLogOnWith(Passphrase);
    QFile::setPermissions(path("qbxc.dat"), QFile::ReadOwner);
    // The bytes of the read-only file are kept to show later that the logon rewrote it.
    const QByteArray stopped = fileBytes("qbxc.dat");
    changePassword(Passphrase, ShortPassword, ShortPassword);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(dialogs.errors.front().contains("qbxc.dat")) << dialogs.errors.front().toStdString();
    returnToLogon();
    QFile::setPermissions(path("qbxc.dat"), QFile::ReadOwner | QFile::WriteOwner);

    dialogs = {};
    // No answer is set, since this logon must ask no question at all.
    logOn(ShortPassword);
    ASSERT_TRUE(loggedOn());
    EXPECT_TRUE(dialogs.questions.empty());
    // The file that could not be replaced now carries the new data key, so its bytes differ.
    EXPECT_NE(fileBytes("qbxc.dat"), stopped) << "the new data key is on it";
    expectEveryPageReadsBack();
    form.reset();
    // A restart shows that the new password is what opens every page on disk.
    startAndLogOnWith(ShortPassword);
    expectEveryPageReadsBack();
}

TEST_F(Protection, AConversionThatFailsNamesTheFileAndTheProtectionModeFinishesIt)
{
    writePlainDirectory();
    startAndLogOn();
    // A read-only page file cannot be replaced.
    QFile::setPermissions(path("qbxc.dat"), QFile::ReadOwner);
    protect(Passphrase, Passphrase);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(dialogs.errors.front().contains("qbxc.dat")) << dialogs.errors.front().toStdString();
    EXPECT_TRUE(dialogs.messages.empty()) << "not every file is protected";
    EXPECT_TRUE(form->ProtectionEdit->isHidden()) << "the step is done as far as it went";
    // The files before and after the read-only one are protected, so the conversion goes on past
    // the failing file and names it in a single error.
    EXPECT_TRUE(isProtectedFile("qbxb.dat"));
    EXPECT_FALSE(isProtectedFile("qbxc.dat"));
    EXPECT_TRUE(isProtectedFile("qbxd.dat"));
    dialogs.errors.clear();
    expectEveryPageReadsBack();

    // With write permission back, the Protection mode offers Finish and converts the one file
    // left.
    QFile::setPermissions(path("qbxc.dat"), QFile::ReadOwner | QFile::WriteOwner);
    openProtection("Finish");
    form->SaveButton->click();
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(dialogs.messages, std::vector<QString>{ProtectedMessage});
    EXPECT_EQ(protectedPages(), 9);

    // The same run's next logon goes through the new key file, with the new password.
    returnToLogon();
    logOn(Passphrase);
    ASSERT_TRUE(loggedOn());
    expectEveryPageReadsBack();
}

// What is typed into a form of the Options page leaves with the form and with the lock, which
// may come while a form is open; not even the edits' undo history keeps it.
TEST_F(Protection, EveryPasswordBoxIsEmptiedWhenItsFormClosesAndWhenTheWindowLocks)
{
    struct Form
    {
        const char* name;
        bool inProtectedDirectory;
        // Pointers to members of TForm1 let one check serve every form: they name the button that
        // opens the form and the edits it shows.
        ui::Button* TForm1::*opener;
        std::vector<ui::Edit * TForm1::*> boxes;
    };
    const Form forms[] = {
        {"New Password, plain", false, &TForm1::NewPasswordButton, {&TForm1::PasswordEdit}},
        {"Protect", false, &TForm1::ProtectionButton, {&TForm1::ProtectionEdit, &TForm1::ProtectionConfirmEdit}},
        {"New Password, protected",
         true,
         &TForm1::NewPasswordButton,
         {&TForm1::CurrentPasswordEdit, &TForm1::PasswordEdit, &TForm1::PasswordConfirmEdit}},
        {"Unprotect", true, &TForm1::ProtectionButton, {&TForm1::CurrentPasswordEdit}},
    };
    startProtected();
    // The forms of a plain directory are tried in this subdirectory, since the current directory
    // has been protected.
    ASSERT_TRUE(QDir(path(".")).mkdir("plain"));
    const auto expectEmptied = [this](const Form& f, const char* when) {
        for (ui::Edit* TForm1::*member : f.boxes) {
            // The member pointer is applied to the window of the current run, so each run checks
            // its own edits.
            ui::Edit* box = form.get()->*member;
            EXPECT_TRUE(box->text().isEmpty()) << when << ": " << box->objectName().toStdString();
            // Unmasked, an edit's undo history would give back what it held.
            box->setEchoMode(QLineEdit::Normal);
            EXPECT_FALSE(box->isUndoAvailable()) << when << ": " << box->objectName().toStdString();
            box->setEchoMode(QLineEdit::Password);
        }
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        // The plain forms in a directory of their own.
        ASSERT_TRUE(QDir::setCurrent(f.inProtectedDirectory ? path(".") : path("plain")));
        if (f.inProtectedDirectory)
            startAndLogOnWith(Passphrase);
        else
            startAndLogOn();
        const auto openAndType = [&] {
            clickTab(TForm1::OptionsPage);
            (form.get()->*f.opener)->click();
            for (ui::Edit* TForm1::*box : f.boxes)
                QTest::keyClicks(form.get()->*box, "typed-secret");
        };
        openAndType();
        // Cancel closes the form, which must empty every box and its undo history.
        form->CancelButton->click();
        expectEmptied(f, "closed");

        openAndType();
        // The lock comes while the form is still open and filled.
        LockWays[1].lock(*form);
        ASSERT_TRUE(form->Panel1->isVisible());
        expectEmptied(f, "locked");
        // The logon shows that the form stays open after the lock, with its boxes emptied.
        logOn(f.inProtectedDirectory ? Passphrase : QString("marmalade"));
        EXPECT_TRUE(form->SaveButton->isVisible()) << "the form is still open, empty";
        form.reset();
    }
    // No message may appear, since none of the forms was submitted.
    EXPECT_TRUE(dialogs.messages.empty());
}

// The find text says what the user looked for in the pages: a protected directory forgets it at
// the lock, with the edit's undo history, which Ctrl+Z would read back after the next logon.
TEST_F(Protection, LockingAProtectedDirectoryForgetsTheFindText)
{
    startProtected();
    // Each way of locking must forget the find text.
    for (const LockWay& way : LockWays) {
        SCOPED_TRACE(way.name);
        startAndLogOnWith(Passphrase);
        clickTab(TForm1::FirstTextPage);
        form->FindButton->click();
        // The edit of the find dialog is reached through its children, so text can be typed into
        // it as a user would.
        auto* findText = form->FindDialog1->findChild<QLineEdit*>();
        ASSERT_TRUE(findText);
        QTest::keyClicks(findText, "line one");
        way.lock(*form);
        ASSERT_TRUE(form->Panel1->isVisible());
        EXPECT_TRUE(form->FindDialog1->findText().isEmpty());
        // The undo history of the find edit must be empty too, or Ctrl+Z could give the text back
        // after the next logon.
        EXPECT_FALSE(findText->isUndoAvailable());
        logOn(Passphrase);
        EXPECT_TRUE(form->FindDialog1->findText().isEmpty());
        form.reset();
    }
}

TEST_F(Protection, FindInAllPagesReadsTheOtherPagesWithTheKey)
{
    startProtected();
    startAndLogOnWith(Passphrase);
    clickTab(TForm1::FirstTextPage);
    form->FindButton->click();
    // The search covers all pages and not only the shown one.
    form->FindDialog1->setAllPages(true);
    auto* findText = form->FindDialog1->findChild<QLineEdit*>();
    ASSERT_TRUE(findText);
    // Pages not yet visited show nothing: the match is found in the file of page 7.
    findText->setText(QString::fromUtf8("caf\xC3\xA9 7"));
    QTest::keyClick(findText, Qt::Key_Return);
    EXPECT_TRUE(dialogs.errors.empty());
    // The search switches the window to page 7, whose memo now holds the text read from its file.
    EXPECT_EQ(form->TabbedNotebook1->pageIndex(), 7);
    EXPECT_EQ(form->MiscMemo->toPlainText(), pageText(7));
    EXPECT_EQ(form->MiscMemo->selStart(), 17);
    // The selection is six characters long for "café 7", so the two UTF-8 bytes of é count as one
    // character.
    EXPECT_EQ(form->MiscMemo->selLength(), 6);
}

} // namespace

// Protected directories on the real window: protecting and unprotecting on the Options page, the
// logon through the key file, New Password, Return wiping the pages, damaged files and key files,
// and a conversion killed half-way.
#include "app/page_table.h"
#include "store/data_directory.h"
#include "store/data_file.h"
#include "store/line_cipher.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QFile>
#include <QFrame>
#include <QLabel>

#include <signal.h>
#include <sodium.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

namespace {

const QString Damaged = " has been altered or damaged and cannot be read.";
const QByteArray ProtectedTag("\0QBXDAT\1", 8);
const QStringList TabNames{"Bank", "Phones", "Secrets", "Homes", "Days", "Chores", "Mail", "Jots", "Odds"};

// The plain lines of each page: page i holds two lines naming it.
std::vector<std::string> pageLines(int page)
{
    return {"page " + std::to_string(page) + " line one", "caf\xC3\xA9 " + std::to_string(page)};
}

QString pageText(int page)
{
    QString text;
    for (const std::string& line : pageLines(page))
        text += QString::fromStdString(line) + '\n';
    return text;
}

QString fileOf(int page)
{
    return quillbox::store::DataDirectory::pageFile(page - TForm1::FirstTextPage);
}

// The plain lines a file of the ordinary format holds.
std::vector<std::string> plainLines(const QByteArray& bytes)
{
    std::vector<std::string> lines = quillbox::store::parseDataFile(bytes.toStdString());
    quillbox::store::encrypt(lines, quillbox::store::Decipher);
    return lines;
}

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
        for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
            writeFile(fileOf(page), dataFile(pageLines(page)));
        std::vector<std::string> names;
        for (const QString& name : TabNames)
            names.push_back(name.toStdString());
        writeFile("qbxg.dat", dataFile(names));
        writeFile("qbxh.dat", dataFile({"marmalade", "", "Times New Roman", "10"}));
    }

    // Opens the protection mode and presses its action with the password.
    void runProtection(const QString& password, const QString& action)
    {
        clickTab(TForm1::OptionsPage);
        form->ProtectionButton->click();
        ASSERT_EQ(form->OptionMode, 3);
        ASSERT_EQ(form->SaveButton->text(), action);
        form->ProtectionEdit->setText(password);
        form->SaveButton->click();
    }

    void startProtected()
    {
        writePlainDirectory();
        startAndLogOn();
        runProtection("marmalade", "Protect");
        ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors.front().toStdString();
        form.reset();
        dialogs.messages.clear();
    }

    bool loggedOn() const { return form->Panel1->isHidden() && form->TabbedNotebook1->isVisible(); }

    void returnToLogon()
    {
        form->ReturnBtnClick();
        ASSERT_FALSE(form->Panel1->isHidden());
    }

    void expectEveryPageReadsBack()
    {
        for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page) {
            clickTab(page);
            EXPECT_EQ(form->pageMemo(page)->toPlainText(), pageText(page)) << "page " << page;
        }
        EXPECT_TRUE(dialogs.errors.empty());
    }

    bool isProtectedFile(const QString& name) const { return fileBytes(name).startsWith(ProtectedTag); }

    QString settingsPasswordLine() const { return QString::fromStdString(plainLines(fileBytes("qbxh.dat")).at(0)); }
};

TEST_F(Protection, ProtectedPagesTabNamesAndSettingsComeBackAfterARestart)
{
    startProtected();
    for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
        EXPECT_TRUE(isProtectedFile(fileOf(page))) << page;
    EXPECT_TRUE(isProtectedFile("qbxg.dat"));
    EXPECT_EQ(fileBytes("qbxp.dat").size(), quillbox::store::KeyFileBytes);
    EXPECT_EQ(settingsPasswordLine(), "") << "the key file proves the password, the settings file holds none";
    EXPECT_EQ(plainLines(fileBytes("qbxh.dat")).at(2), "Times New Roman") << "the other settings stay";

    start();
    EXPECT_EQ(prctl(PR_GET_DUMPABLE), 0) << "no core dump and no tracing while a protected directory is open";
    logOn();
    ASSERT_TRUE(loggedOn());
    for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
        EXPECT_EQ(form->TabbedNotebook1->pageCaption(page), TabNames[page - TForm1::FirstTextPage]);
    expectEveryPageReadsBack();

    // A page saved while protected stays protected and reads back.
    clickTab(TForm1::FirstTextPage);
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
    for (const QString& wrong : {QString(), QString("Marmalade"), QString("marmalade "), QString("quince")}) {
        logOn(wrong);
        EXPECT_FALSE(loggedOn()) << wrong.toStdString();
        EXPECT_EQ(dialogs.messages.back(), "Invalid Password");
        EXPECT_TRUE(form->Edit1->text().isEmpty());
    }
    logOn();
    EXPECT_TRUE(loggedOn());
}

TEST_F(Protection, NewPasswordRewrapsTheKeyAndTakesEffectAtTheNextStart)
{
    startProtected();
    startAndLogOn();
    const QByteArray settings = fileBytes("qbxh.dat");
    const QByteArray page = fileBytes("qbxa.dat");
    const QByteArray keyFile = fileBytes("qbxp.dat");
    clickTab(TForm1::OptionsPage);
    form->NewPasswordButton->click();
    form->PasswordEdit->setText("quince");
    form->SaveButton->click();
    EXPECT_EQ(dialogs.messages.back(), "New password will go into effect the next time you start Quillbox.");
    EXPECT_NE(fileBytes("qbxp.dat"), keyFile);
    EXPECT_EQ(fileBytes("qbxh.dat"), settings) << "only the key file is rewritten";
    EXPECT_EQ(fileBytes("qbxa.dat"), page);

    // The old password stays in force until the next start.
    returnToLogon();
    logOn("quince");
    EXPECT_FALSE(loggedOn());
    logOn();
    EXPECT_TRUE(loggedOn());

    form.reset();
    start();
    logOn();
    EXPECT_FALSE(loggedOn());
    logOn("quince");
    ASSERT_TRUE(loggedOn());
    expectEveryPageReadsBack();
}

TEST_F(Protection, UnprotectGivesBackTheOrdinaryFormatAndThePasswordLine)
{
    startProtected();
    startAndLogOn();
    runProtection("quince", "Unprotect");
    EXPECT_EQ(dialogs.messages.back(), "Invalid Password");
    EXPECT_EQ(form->OptionMode, 3) << "the mode stays open for another try";
    EXPECT_TRUE(form->ProtectionEdit->text().isEmpty());
    form->ProtectionEdit->setText("marmalade");
    form->SaveButton->click();
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors.front().toStdString();
    EXPECT_EQ(form->SaveButton->text(), "Save");
    EXPECT_TRUE(form->ProtectionEdit->isHidden());

    EXPECT_FALSE(QFile::exists(path("qbxp.dat")));
    for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
        EXPECT_EQ(fileBytes(fileOf(page)), dataFile(pageLines(page))) << page;
    EXPECT_EQ(plainLines(fileBytes("qbxg.dat")).at(0), "Bank");
    EXPECT_EQ(settingsPasswordLine(), "marmalade");

    // The logon of this run and of the next compares with the password line again.
    returnToLogon();
    logOn();
    EXPECT_TRUE(loggedOn());
    form.reset();
    startAndLogOn();
    EXPECT_TRUE(loggedOn());
    expectEveryPageReadsBack();
}

TEST_F(Protection, ProtectAsksForTheLogonPassword)
{
    writePlainDirectory();
    startAndLogOn();
    runProtection("quince", "Protect");
    EXPECT_EQ(dialogs.messages.back(), "Invalid Password");
    EXPECT_FALSE(QFile::exists(path("qbxp.dat")));
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile(pageLines(2)));

    form->CancelButton->click();
    EXPECT_TRUE(form->ProtectionEdit->isHidden());
    EXPECT_TRUE(form->ProtectionButton->isVisible());
    EXPECT_TRUE(form->ProtectionEdit->text().isEmpty()) << "a typed password does not stay behind";
}

TEST_F(Protection, ADamagedPageIsReportedShownEmptyAndKeptUntilNewTextIsSaved)
{
    struct Case
    {
        const char* name;
        QByteArray (*damage)(const QByteArray& file, const QByteArray& other);
    };
    const std::array<Case, 3> cases{{
        {"one byte altered",
         [](const QByteArray& file, const QByteArray&) {
             QByteArray altered = file;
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
        writeFile("qbxa.dat", c.damage(original, fileBytes("qbxb.dat")));
        const QByteArray damaged = fileBytes("qbxa.dat");
        startAndLogOn();
        form->AccountsMemo->setLines({"left from before"});
        form->AccountsMemo->setChanged(false);
        clickTab(TForm1::FirstTextPage);
        ASSERT_FALSE(dialogs.errors.empty());
        EXPECT_EQ(dialogs.errors.back(), "qbxa.dat" + Damaged);
        EXPECT_TRUE(form->AccountsMemo->toPlainText().isEmpty());

        // Leaving, Return and closing leave the file alone; new text saved replaces it.
        clickTab(TForm1::FirstTextPage + 1);
        clickTab(TForm1::FirstTextPage);
        returnToLogon();
        EXPECT_EQ(fileBytes("qbxa.dat"), damaged);
        logOn();
        QTest::keyClicks(form->AccountsMemo, "fresh");
        form->SaveMemoBtn->click();
        EXPECT_TRUE(isProtectedFile("qbxa.dat"));
        EXPECT_NE(fileBytes("qbxa.dat"), damaged);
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
        QByteArray keyFile; // empty: removed
        QString message;
        std::vector<QString> startErrors;
    };
    QByteArray altered = keyFile;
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
        QFile::remove(path("qbxp.dat"));
        if (!c.keyFile.isEmpty())
            writeFile("qbxp.dat", c.keyFile);
        dialogs.errors.clear();
        start();
        EXPECT_EQ(dialogs.errors, c.startErrors) << "start-up itself goes on";
        for (const QString& password : {QString("marmalade"), QString("quince")}) {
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
    startAndLogOn();
    // Every page filled, the last one too, and one edited so that it has an undo history.
    expectEveryPageReadsBack();
    clickTab(TForm1::FirstTextPage + 2);
    ASSERT_EQ(form->PasswordsMemo->toPlainText(), pageText(4));
    form->PasswordsMemo->setFocus();
    QTest::keyClicks(form->PasswordsMemo, "typed");
    form->SaveMemoBtn->click();
    returnToLogon();
    for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page) {
        ui::Memo* memo = form->pageMemo(page);
        EXPECT_TRUE(memo->toPlainText().isEmpty()) << page;
        EXPECT_FALSE(memo->document()->isUndoAvailable()) << page << ": wiping clears the undo history";
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(memo);
        ASSERT_TRUE(accessible);
        EXPECT_TRUE(accessible->text(QAccessible::Value).isEmpty()) << page;
    }
    EXPECT_TRUE(form->TempMemo->toPlainText().isEmpty());
    EXPECT_FALSE(form->Directory->unlocked()) << "the data key is wiped";

    logOn();
    EXPECT_EQ(form->PasswordsMemo->toPlainText(), "typed" + pageText(4));
}

TEST_F(Protection, APageThatCannotBeSavedIsKeptThroughTheLockAndItsErrorComesBack)
{
    startProtected();
    startAndLogOn();
    clickTab(TForm1::FirstTextPage + 1);
    clickTab(TForm1::FirstTextPage);
    const QStringList unsaved{"kept", QString(300, 'x')};
    form->AccountsMemo->setLines(unsaved);
    const QByteArray before = fileBytes("qbxa.dat");
    returnToLogon();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(dialogs.errors.front().contains(": its line 2 is longer")) << dialogs.errors.front().toStdString();
    EXPECT_EQ(form->AccountsMemo->lines(), unsaved) << "nothing is lost";
    EXPECT_TRUE(form->PhonesMemo->toPlainText().isEmpty()) << "the other pages are wiped";
    EXPECT_FALSE(form->Directory->unlocked());

    logOn();
    EXPECT_EQ(form->TabbedNotebook1->pageIndex(), TForm1::FirstTextPage);
    EXPECT_EQ(form->AccountsMemo->lines(), unsaved) << "not read again over the unsaved text";
    EXPECT_EQ(dialogs.errors, std::vector<QString>(2, dialogs.errors.front()));
    EXPECT_EQ(fileBytes("qbxa.dat"), before);
}

TEST_F(Protection, ProtectRefusesSettingsThatWouldNotReadBackBeforeAnythingChanges)
{
    writePlainDirectory();
    // A reserved line written elsewhere in a single-byte code page takes more than 255 bytes as text.
    writeFile("qbxh.dat", dataFile({"marmalade", std::string(200, '\xe9'), "Times New Roman", "10"}));
    startAndLogOn();
    runProtection("marmalade", "Protect");
    EXPECT_EQ(dialogs.errors, std::vector<QString>{"Cannot save the settings: line 2 of the settings file is longer "
                                                   "than the 255 bytes a line can hold."});
    EXPECT_FALSE(QFile::exists(path("qbxp.dat")));
    EXPECT_FALSE(isProtectedFile("qbxa.dat"));
}

TEST_F(Protection, AnUnprotectedDirectoryKeepsItsPagesBehindTheLogonPanel)
{
    writePlainDirectory();
    startAndLogOn();
    clickTab(TForm1::FirstTextPage);
    returnToLogon();
    EXPECT_EQ(form->AccountsMemo->toPlainText(), pageText(2));
    EXPECT_FALSE(QFile::exists(path("qbxp.dat")));
}

TEST_F(Protection, AConversionKilledHalfWayLeavesEveryFileReadableAndProtectFinishesIt)
{
    writePlainDirectory();
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Converts three files, tells the parent, and waits to be killed.
        close(progress[0]);
        try {
            quillbox::store::DirectoryProtection protection;
            int converted = 0;
            if (!protection.createKey("marmalade").ok())
                _exit(2);
            protection.convertFiles(quillbox::store::FileFormat::Protected, [&](const QString&) {
                if (++converted == 3) {
                    if (write(progress[1], "3", 1) != 1)
                        _exit(3);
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
    ASSERT_EQ(read(progress[0], &done, 1), 1);
    close(progress[0]);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    int protectedFiles = 0;
    for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
        protectedFiles += isProtectedFile(fileOf(page)) ? 1 : 0;
    EXPECT_EQ(protectedFiles, 3);

    startAndLogOn();
    ASSERT_TRUE(loggedOn());
    expectEveryPageReadsBack();
    runProtection("marmalade", "Protect");
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors.front().toStdString();
    EXPECT_TRUE(form->LogonPassword.isEmpty()) << "the key file proves the password from now on";
    for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
        EXPECT_TRUE(isProtectedFile(fileOf(page))) << page;
    EXPECT_TRUE(isProtectedFile("qbxg.dat"));
    EXPECT_EQ(settingsPasswordLine(), "");
    clickTab(TForm1::OptionsPage);
    form->ProtectionButton->click();
    EXPECT_EQ(form->SaveButton->text(), "Unprotect");
}

TEST_F(Protection, AConversionThatFailsNamesTheFileAndAnotherRunFinishesIt)
{
    writePlainDirectory();
    startAndLogOn();
    // A read-only page file cannot be replaced.
    QFile::setPermissions(path("qbxc.dat"), QFile::ReadOwner);
    runProtection("marmalade", "Protect");
    ASSERT_FALSE(dialogs.errors.empty());
    EXPECT_TRUE(dialogs.errors.back().startsWith("qbxc.dat could not be protected"))
        << dialogs.errors.back().toStdString();
    EXPECT_TRUE(isProtectedFile("qbxb.dat"));
    EXPECT_FALSE(isProtectedFile("qbxd.dat"));
    dialogs.errors.clear();
    expectEveryPageReadsBack();

    QFile::setPermissions(path("qbxc.dat"), QFile::ReadOwner | QFile::WriteOwner);
    runProtection("marmalade", "Protect");
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_TRUE(isProtectedFile("qbxc.dat"));
    EXPECT_TRUE(isProtectedFile("qbxk.dat"));

    // The same run's next logon goes through the new key file, with the same password.
    returnToLogon();
    logOn();
    ASSERT_TRUE(loggedOn());
    expectEveryPageReadsBack();
}

} // namespace

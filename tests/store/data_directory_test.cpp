// SPDX-License-Identifier: GPL-3.0-or-later
// The data directory without a window: the logon check of plain and protected directories, the
// one save check of every data file, the tab names and settings, and protecting and unprotecting.
#include "store/data_directory.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "data_file_fixture.h"
#include "temp_dir_test.h"

namespace quillbox::store {
namespace {

using testing::dataFileBytes;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, not an
// error.
std::string read(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Creates or truncates the file; the temporary stream closes at the end of the statement, so the
// bytes are in the file before the code under test opens it.
void write(const char* name, const std::string& bytes)
{
    std::ofstream(name, std::ios::binary) << bytes;
}

// toStdString yields UTF-8, so a message can be compared byte for byte with a UTF-8 literal.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

class DataDirectoryTest : public testing::TempDirTest
{
protected:
    // The base SetUp runs first, then the limits are lowered for every test of this fixture.
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The least work the library allows, so that keys are derived in milliseconds.
        setKeyFileLimits({crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN});
    }

    // Protects the directory with the password, as the Options page does.
    static void protect(const QString& password)
    {
        // Uses a DataDirectory of its own, so the test's later DataDirectory objects see only what
        // it left in the files. A failing ASSERT here ends only this helper; the calling test goes
        // on.
        DataDirectory directory;
        const DataDirectory::ProtectionOutcome outcome = directory.protect(password, password);
        ASSERT_EQ(outcome.refusal, std::nullopt);
        ASSERT_TRUE(outcome.blocked.isEmpty());
    }

    // A present value stands for settings that were read and hold this password; std::nullopt, as
    // in the first test, stands for settings that could not be read.
    static std::optional<QString> password(const char* text) { return QString::fromUtf8(text); }
};

// logOn returns std::nullopt when it admits and the reason otherwise; the typed password must
// match the one in force exactly, case included. Even after successful logons a plain directory
// never reports itself unlocked.
TEST_F(DataDirectoryTest, APlainDirectoryAdmitsOnlyThePasswordInForce)
{
    DataDirectory directory;
    EXPECT_FALSE(directory.isProtected());
    EXPECT_EQ(directory.logOn("marmalade", password("marmalade")), std::nullopt);
    EXPECT_EQ(directory.logOn("Marmalade", password("marmalade")), QString("Invalid Password"));
    EXPECT_EQ(directory.logOn("", password("marmalade")), QString("Invalid Password"));
    EXPECT_EQ(directory.logOn("", password("")), std::nullopt) << "an empty password in force admits an empty one";
    EXPECT_EQ(directory.logOn("marmalade", std::nullopt), DataDirectory::noPasswordReason() + ".")
        << "settings that could not be read admit nobody";
    EXPECT_FALSE(directory.unlocked());
}

// The page is written in plain format before protect and reads back after the logon. The second
// argument of logOn is empty throughout, yet only the password given to protect admits. After lock
// the same read throws again.
TEST_F(DataDirectoryTest, AProtectedDirectoryOpensToItsPasswordAndShutsOnLock)
{
    write("qbxa.dat", dataFileBytes({"bank 1234"}));
    protect("quincetart");
    DataDirectory directory;
    ASSERT_TRUE(directory.isProtected());
    EXPECT_EQ(directory.tabNamesAtStart(), DataDirectory::defaultTabNames()) << "its names open only after a logon";
    EXPECT_EQ(directory.logOn("marmalade", password("")), QString("Invalid Password"));
    EXPECT_EQ(directory.logOn("", password("")), QString("Invalid Password"));
    EXPECT_THROW(directory.readTextLines("qbxa.dat"), ProtectedFileError);

    ASSERT_EQ(directory.logOn("quincetart", password("")), std::nullopt);
    EXPECT_EQ(directory.readTextLines("qbxa.dat"), QStringList{"bank 1234"});
    EXPECT_EQ(directory.loadTabNames(), DataDirectory::defaultTabNames());
    directory.lock();
    EXPECT_FALSE(directory.unlocked());
    EXPECT_THROW(directory.readTextLines("qbxa.dat"), ProtectedFileError);
}

// The inner block ends the directory's lifetime before the files are checked, so anything it
// writes is in the files by then.
TEST_F(DataDirectoryTest, APageWrittenRightAfterUnprotectIsAPlainFileTheNextRunReads)
{
    write("qbxa.dat", dataFileBytes({"bank 1234"}));
    protect("quincetart");
    {
        DataDirectory directory;
        ASSERT_EQ(directory.logOn("quincetart", password("")), std::nullopt);
        const DataDirectory::ProtectionOutcome outcome = directory.unprotect("quincetart");
        ASSERT_EQ(outcome.refusal, std::nullopt);
        ASSERT_TRUE(outcome.blocked.isEmpty());
        EXPECT_FALSE(directory.unlocked()) << "the data key goes with the key file";
        directory.writeTextLines("qbxa.dat", {"bank 5678"}, "Accounts");
    }
    // No key file stays, so the next DataDirectory sees a plain directory and checks the password
    // in force again.
    EXPECT_FALSE(fileExists("qbxp.dat"));
    EXPECT_EQ(read("qbxa.dat"), dataFileBytes({"bank 5678"})) << "written in the plain format";
    DataDirectory next;
    EXPECT_FALSE(next.isProtected());
    EXPECT_EQ(next.logOn("quincetart", password("quincetart")), std::nullopt);
    EXPECT_EQ(next.readTextLines("qbxa.dat"), QStringList{"bank 5678"});
}

TEST_F(DataDirectoryTest, AProtectedFileWithoutAKeyFileIsReportedByNameAndTheRestWorks)
{
    // A directory that was never protected: its password line holds a password.
    write("qbxh.dat", dataFileBytes({"marmalade", "", "Times New Roman", "10"}));
    write("qbxb.dat", dataFileBytes({"555 0100"}));
    // Each junk file begins with a zero byte and is refused as a protected file whose key file is
    // missing, while the plain qbxb.dat still reads.
    for (const char* name : {"qbxa.dat", "qbxg.dat"})
        write(name, std::string(1, '\0') + "junk");
    DataDirectory directory;
    EXPECT_FALSE(directory.isProtected());
    EXPECT_EQ(directory.logOn("marmalade", password("marmalade")), std::nullopt);
    EXPECT_EQ(directory.readTextLines("qbxb.dat"), QStringList{"555 0100"});
    for (const char* name : {"qbxa.dat", "qbxg.dat"}) {
        // A try block instead of EXPECT_THROW, so the message can be compared; ADD_FAILURE does
        // not end the loop, so both files are checked.
        try {
            directory.readTextLines(QLatin1String(name));
            ADD_FAILURE() << name << " was read";
        } catch (const ProtectedFileError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Cannot read file ") + name +
                                                     ": it is protected, but the key file qbxp.dat is missing, or "
                                                     "it is damaged");
        }
    }

    // A protected directory whose key file was lost opens to no password, and says why.
    std::remove("qbxa.dat");
    // The junk files go first, since the protect helper asserts that no file blocked protecting.
    std::remove("qbxg.dat");
    protect("quincetart");
    // Removing the key file after protecting leaves protected data with nothing to open it.
    std::remove("qbxp.dat");
    DataDirectory lost;
    // Even the right password is refused, with the missing key file's message rather than "Invalid
    // Password".
    EXPECT_EQ(lost.logOn("quincetart", password("")), QString::fromStdString(DirectoryProtection::missingKeyMessage()));
}

// Loading from a fresh directory writes the defaults into qbxg.dat and qbxh.dat, even through a
// const DataDirectory. saveTabNames returns the names; here all ten come back.
TEST_F(DataDirectoryTest, FreshTabNamesAndSettingsAreWrittenWithTheDefaults)
{
    const DataDirectory directory;
    EXPECT_EQ(directory.loadTabNames(), DataDirectory::defaultTabNames());
    EXPECT_EQ(read("qbxg.dat"), dataFileBytes({"Accounts", "Phone #s", "Passwords", "Address", "Dates", "To Do",
                                               "Email", "Notes", "Misc."}));
    EXPECT_EQ(directory.loadSettings(), DataDirectory::defaultSettings());
    EXPECT_EQ(read("qbxh.dat"), dataFileBytes({"marmalade", "", "Times New Roman", "10"}));
    const QStringList names{"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "spare"};
    EXPECT_EQ(directory.saveTabNames(names), names);
    // Every page needs a name; nothing is written otherwise.
    const std::string before = read("qbxg.dat");
    EXPECT_THROW(directory.saveTabNames({"One", "Two"}), SaveRefusedError);
    EXPECT_EQ(read("qbxg.dat"), before);
}

// Every data file goes through the one save check, whose refusals count bytes; nothing is written.
TEST_F(DataDirectoryTest, TheSaveCheckRefusesWholeAndSaysBytes)
{
    // One refusal: the file written, its lines and the exact message expected.
    struct Case
    {
        const char* file;
        QStringList lines;
        std::string message;
    };
    // 400 ASCII letters take 400 bytes, well over the 255 a line holds.
    const QString tooLong(400, 'x');
    const Case cases[]{
        {"qbxh.dat",
         {"marmalade", tooLong},
         "Cannot save the settings: line 2 of the settings file is longer than the 255 bytes a line can hold"},
        {"qbxg.dat",
         {QString(128, QChar(0x00e9))},
         "Cannot save the tab names: the name on line 1 is longer than the 255 bytes a line can hold (accented and "
         "non-Latin letters take two to four bytes each). Shorten it, then save again"},
        {"qbxa.dat",
         {"fine", QString(QChar(0x08))},
         "Cannot save the page Accounts: its line 2 holds a control character that cannot be stored. Remove it, then "
         "save again"},
        {"qbxa.dat", QStringList(200, QString(200, 'y')),
         "Cannot save the page Accounts: it holds more than the 32,758 bytes of text a page can hold, and could not be "
         "read back. Move some of it to another page, then save again"},
    };
    const DataDirectory directory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case starts from a file holding "old", so the check after the refusal shows that
        // nothing was written.
        write(c.file, "old");
        try {
            directory.writeTextLines(QLatin1String(c.file), c.lines, "Accounts");
            ADD_FAILURE() << "written";
        } catch (const SaveRefusedError& refusal) {
            EXPECT_EQ(refusal.what(), c.message);
        }
        // The refusal leaves the file untouched, whichever file the check was for.
        EXPECT_EQ(read(c.file), "old");
    }
    // A caption that holds a place marker stays as it is.
    EXPECT_EQ(utf8(DataDirectory::refusal({SaveCheck::Problem::LineTooLong, 0, 0}, "qbxa.dat", "%2 of %1")),
              "Cannot save the page %2 of %1: its line 1 is longer than the 255 bytes a line can hold (accented and "
              "non-Latin letters take two to four bytes each). Break it into shorter lines, then save again");
}

} // namespace
} // namespace quillbox::store

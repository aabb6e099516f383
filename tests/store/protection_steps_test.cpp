// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of protection on a data directory, without a window: the rules of a new password,
// only protected files in a protected directory, files that block a conversion, and a process
// ended after every file that Protect, Unprotect or a password change writes.
#include "store/data_directory.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "data_file_fixture.h"
#include "temp_dir_test.h"

namespace quillbox::store {
namespace {

using testing::dataFileBytes;
using Conversion = DataDirectory::Conversion;

const QString Old = "quincetart";                     // 10 bytes: it also fits an unprotected folder
const QString New = "a passphrase of thirty bytes!!"; // 30 bytes

std::string read(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write(const std::string& name, const std::string& bytes)
{
    std::ofstream(name, std::ios::binary) << bytes;
}

bool isProtectedFile(const char* name)
{
    return fileFormat(read(name)) == FileFormat::Protected;
}

// The page files the tests fill, with their lines, and an earlier version of the first page, which
// every step converts with the pages.
const std::vector<std::pair<const char*, std::string>> Pages{
    {"qbxa.dat", "bank 1234"}, {"qbxb.dat", "555 0100"}, {"qbxc.dat", "mail: secret"}, {"qbxk.dat", "misc"}};
constexpr char Version[] = "qbx-history/qbxa.dat.20260101T000000.000";

class ProtectionSteps : public testing::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The least work the library allows, so that keys are derived in milliseconds.
        setKeyFileLimits({crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN});
        write("qbxh.dat", dataFileBytes({"oldpass99", "", "Times New Roman", "10"}));
        for (const auto& [name, line] : Pages)
            write(name, dataFileBytes({line}));
        std::filesystem::create_directory("qbx-history");
        write(Version, dataFileBytes({"bank 0000"}));
    }

    static void expectDone(const DataDirectory::ProtectionOutcome& outcome)
    {
        EXPECT_EQ(outcome.refusal, std::nullopt);
        EXPECT_TRUE(outcome.blocked.isEmpty()) << outcome.blocked.join('\n').toStdString();
    }

    static void protectWith(const QString& password)
    {
        DataDirectory directory;
        expectDone(directory.protect(password, password));
    }

    // Every page reads back as it was written, through a directory opened with the password.
    static void expectEveryPageReads(DataDirectory& directory)
    {
        for (const auto& [name, line] : Pages)
            EXPECT_EQ(directory.readTextLines(QLatin1String(name)), QStringList{QString::fromStdString(line)}) << name;
        const std::vector<DataDirectory::PageVersion> history = directory.pageHistory("qbxa.dat");
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].unreadable, std::nullopt) << history[0].unreadable->toStdString();
        EXPECT_EQ(history[0].text, QStringList{"bank 0000"});
    }

    // Copies the folder's files, the history among them, aside, and back over what a step left.
    void snapshot() const { std::filesystem::copy(dir_, saved(), std::filesystem::copy_options::recursive); }
    void restore() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            std::filesystem::remove_all(entry.path());
        std::filesystem::copy(saved(), dir_, std::filesystem::copy_options::recursive);
    }
    std::filesystem::path saved() const { return dir_.parent_path() / (dir_.filename().string() + "-saved"); }
    void TearDown() override
    {
        std::filesystem::remove_all(saved());
        TempDirTest::TearDown();
    }

    // Runs a step in a child process that is killed after the file numbered `step` was written;
    // returns whether the step ended before that file.
    static bool runKilledAfter(int step, const std::function<void(const AfterEachFile&)>& run)
    {
        const pid_t child = fork();
        if (child == 0) {
            int written = 0;
            run([&](const QString&) {
                if (written++ == step)
                    raise(SIGKILL);
            });
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status);
    }
};

TEST_F(ProtectionSteps, ANewPasswordMustBeTypedTwiceLongEnoughAndNeverOneTheFolderHadOrTheBuiltIn)
{
    const struct
    {
        QString password, confirmation;
        const char* starts;
    } rows[] = {
        {New, New + "x", "The two entries of the new password differ"},
        {"seven77", "seven77", "A password that protects the pages must be at least 8"},
        {QString(129, 'p'), QString(129, 'p'), "A password that protects the pages must be at least 8"},
        {"marmalade", "marmalade", "The built-in password cannot protect the pages"},
        {"oldpass99", "oldpass99", "The password the settings file holds cannot protect the pages"},
    };
    DataDirectory directory;
    const std::string settings = read("qbxh.dat");
    for (const auto& row : rows) {
        const DataDirectory::ProtectionOutcome outcome = directory.protect(row.password, row.confirmation);
        ASSERT_TRUE(outcome.refusal.has_value()) << row.starts;
        EXPECT_TRUE(outcome.refusal->startsWith(row.starts)) << outcome.refusal->toStdString();
        EXPECT_FALSE(std::filesystem::exists("qbxp.dat"));
        EXPECT_EQ(read("qbxh.dat"), settings);
        EXPECT_FALSE(isProtectedFile("qbxa.dat"));
    }
    // Eight bytes, and 128: the limits themselves are taken. A password of 8 accented letters is 16 bytes.
    EXPECT_EQ(directory.protectedPasswordRefusal("eight888", "eight888"), std::nullopt);
    EXPECT_EQ(directory.protectedPasswordRefusal(QString(128, 'p'), QString(128, 'p')), std::nullopt);
}

TEST_F(ProtectionSteps, ProtectTakesThePasswordOutOfTheSettingsAndLeavesOnlyProtectedFiles)
{
    protectWith(New);
    EXPECT_EQ(read("qbxh.dat"), dataFileBytes({"", "", "Times New Roman", "10"}));
    for (const auto& [name, line] : Pages)
        EXPECT_TRUE(isProtectedFile(name)) << name;

    // A plain file put in afterwards is none of ours: reported by name, never shown.
    write("qbxb.dat", dataFileBytes({"INJECTED by someone else"}));
    DataDirectory directory;
    ASSERT_EQ(directory.logOn(New, QString()), std::nullopt);
    EXPECT_EQ(directory.conversionUnderWay(), Conversion::None);
    EXPECT_EQ(directory.loadSettings().value(FontNameLine), "Times New Roman") << "the settings are never protected";
    try {
        directory.readTextLines("qbxb.dat");
        ADD_FAILURE() << "a plain file was read";
    } catch (const ProtectedFileError& error) {
        EXPECT_STREQ(error.what(),
                     "qbxb.dat is not protected: it was not written by Quillbox with this directory's key");
    }
    // The user's new text replaces it, protected.
    directory.writeTextLines("qbxb.dat", {"mine"}, "Phone #s");
    EXPECT_TRUE(isProtectedFile("qbxb.dat"));
    EXPECT_EQ(directory.readTextLines("qbxb.dat"), QStringList{"mine"});
}

TEST_F(ProtectionSteps, APasswordChangeTakesEffectAtOnceWithANewKeyThatAnOldKeyFileCannotOpen)
{
    protectWith(Old);
    const std::string oldKeyFile = read("qbxp.dat");
    DataDirectory directory;
    ASSERT_EQ(directory.logOn(Old, QString()), std::nullopt);
    EXPECT_EQ(directory.changePassword("wrong one", New, New).refusal, QString("Invalid Password"));
    EXPECT_TRUE(directory.changePassword(Old, New, New + "typo").refusal.has_value());
    EXPECT_EQ(read("qbxp.dat"), oldKeyFile) << "nothing changed";
    expectDone(directory.changePassword(Old, New, New));

    directory.lock();
    EXPECT_EQ(directory.logOn(Old, QString()), QString("Invalid Password")) << "the same run takes the new one";
    ASSERT_EQ(directory.logOn(New, QString()), std::nullopt);
    expectEveryPageReads(directory);
    EXPECT_EQ(directory.conversionUnderWay(), Conversion::None);
    EXPECT_TRUE(directory.canUnprotect());

    // The old key file, put back, opens with the old password but no longer opens the pages.
    write("qbxp.dat", oldKeyFile);
    DataDirectory restored;
    ASSERT_EQ(restored.logOn(Old, QString()), std::nullopt);
    EXPECT_THROW(restored.readTextLines("qbxa.dat"), ProtectedFileError);
}

TEST_F(ProtectionSteps, UnprotectConvertsWhatItCanAndNamesWhatItCannot)
{
    protectWith(Old);
    std::string damaged = read("qbxc.dat");
    damaged.back() = static_cast<char>(damaged.back() ^ 1);
    write("qbxc.dat", damaged);
    DataDirectory directory;
    ASSERT_EQ(directory.logOn(Old, QString()), std::nullopt);
    EXPECT_TRUE(directory.unprotect(New).refusal.has_value()) << "the wrong password";

    DataDirectory::ProtectionOutcome outcome = directory.unprotect(Old);
    EXPECT_EQ(outcome.refusal, std::nullopt);
    ASSERT_EQ(outcome.blocked.size(), 1);
    EXPECT_TRUE(outcome.blocked.front().startsWith("qbxc.dat could not be unprotected (qbxc.dat has been altered or "
                                                   "damaged and cannot be read), so it stays protected."))
        << outcome.blocked.front().toStdString();
    EXPECT_FALSE(isProtectedFile("qbxa.dat"));
    EXPECT_TRUE(std::filesystem::exists("qbxp.dat")) << "the key stays for the file it still protects";
    EXPECT_EQ(directory.conversionUnderWay(), Conversion::Unprotecting);

    // Once the user has dealt with the file, the next logon finishes.
    std::filesystem::remove("qbxc.dat");
    DataDirectory next;
    ASSERT_EQ(next.logOn(Old, QString()), std::nullopt);
    EXPECT_EQ(next.conversionUnderWay(), Conversion::Unprotecting);
    expectDone(next.finishConversion(Old));
    EXPECT_FALSE(std::filesystem::exists("qbxp.dat"));
    EXPECT_EQ(read("qbxh.dat"), dataFileBytes({Old.toStdString(), "", "Times New Roman", "10"}));
}

TEST_F(ProtectionSteps, AnUnprotectedFolderKeepsOnlyAShortPassword)
{
    protectWith(New);
    DataDirectory directory;
    ASSERT_EQ(directory.logOn(New, QString()), std::nullopt);
    const DataDirectory::ProtectionOutcome outcome = directory.unprotect(New);
    ASSERT_TRUE(outcome.refusal.has_value());
    EXPECT_TRUE(outcome.refusal->startsWith("An unprotected folder keeps a password of at most 10 bytes"));
    EXPECT_TRUE(isProtectedFile("qbxa.dat"));
    EXPECT_EQ(directory.conversionUnderWay(), Conversion::None);
}

TEST_F(ProtectionSteps, AFileThatBlocksProtectIsNamedAndTheNextLogonFinishes)
{
    std::filesystem::remove("qbxb.dat");
    std::filesystem::create_directory("qbxb.dat");
    DataDirectory directory;
    const DataDirectory::ProtectionOutcome outcome = directory.protect(New, New);
    ASSERT_EQ(outcome.blocked.size(), 1);
    EXPECT_TRUE(outcome.blocked.front().startsWith("qbxb.dat could not be protected (Cannot open file qbxb.dat)"))
        << outcome.blocked.front().toStdString();
    EXPECT_TRUE(isProtectedFile("qbxa.dat"));

    std::filesystem::remove("qbxb.dat");
    DataDirectory next;
    ASSERT_EQ(next.logOn(New, QString()), std::nullopt);
    EXPECT_EQ(next.conversionUnderWay(), Conversion::Protecting);
    EXPECT_FALSE(next.canUnprotect());
    expectDone(next.finishConversion(New));
    EXPECT_EQ(next.conversionUnderWay(), Conversion::None);
}

// Protect killed after each file it writes: the folder always opens, with the old password while
// it has no key file and with the new one once it has, every page reads, and the next logon
// finishes.
TEST_F(ProtectionSteps, ProtectKilledAfterAnyFileIsFinishedByTheNextLogon)
{
    snapshot();
    for (int step = 0;; ++step) {
        SCOPED_TRACE(step);
        if (runKilledAfter(step, [](const AfterEachFile& afterEach) {
                DataDirectory directory;
                directory.protect(New, New, afterEach);
            }))
            break;
        DataDirectory directory;
        ASSERT_TRUE(directory.isProtected()) << "the key file comes first";
        ASSERT_EQ(directory.logOn(New, QString()), std::nullopt);
        expectEveryPageReads(directory);
        if (directory.conversionUnderWay() == Conversion::Protecting)
            expectDone(directory.finishConversion(New));
        EXPECT_EQ(directory.conversionUnderWay(), Conversion::None);
        for (const auto& [name, line] : Pages)
            EXPECT_TRUE(isProtectedFile(name)) << name;
        EXPECT_TRUE(isProtectedFile(Version));
        EXPECT_EQ(read("qbxh.dat"), dataFileBytes({"", "", "Times New Roman", "10"}));
        restore();
    }
}

// A password change killed after each file it writes: the old password opens every page until
// the new key file is in place, the new one from then on, and the next logon finishes the change.
TEST_F(ProtectionSteps, APasswordChangeKilledAfterAnyFileLeavesEveryPageReadable)
{
    protectWith(Old);
    snapshot();
    for (int step = 0;; ++step) {
        SCOPED_TRACE(step);
        if (runKilledAfter(step, [](const AfterEachFile& afterEach) {
                DataDirectory directory;
                if (!directory.logOn(Old, QString()))
                    directory.changePassword(Old, New, New, afterEach);
            }))
            break;
        DataDirectory directory;
        const bool newKeyInPlace = !directory.logOn(New, QString()).has_value();
        if (!newKeyInPlace) {
            ASSERT_EQ(directory.logOn(Old, QString()), std::nullopt) << "neither password opens the folder";
        }
        expectEveryPageReads(directory);
        if (newKeyInPlace) {
            expectDone(directory.finishConversion(New));
            EXPECT_EQ(directory.conversionUnderWay(), Conversion::None);
            directory.lock();
            ASSERT_EQ(directory.logOn(New, QString()), std::nullopt);
            expectEveryPageReads(directory);
        }
        restore();
    }
}

// Unprotect killed after each file it writes: the key file goes last, so the folder opens with
// the password and the next logon finishes.
TEST_F(ProtectionSteps, UnprotectKilledAfterAnyFileIsFinishedByTheNextLogon)
{
    protectWith(Old);
    snapshot();
    for (int step = 0;; ++step) {
        SCOPED_TRACE(step);
        const bool finished = runKilledAfter(step, [](const AfterEachFile& afterEach) {
            DataDirectory directory;
            if (!directory.logOn(Old, QString()))
                directory.unprotect(Old, afterEach);
        });
        DataDirectory directory;
        const std::optional<QString> settingsPassword =
            directory.isProtected() ? QString() : directory.loadSettings().value(PasswordLine);
        ASSERT_EQ(directory.logOn(Old, settingsPassword), std::nullopt);
        expectEveryPageReads(directory);
        if (directory.isProtected())
            expectDone(directory.finishConversion(Old));
        EXPECT_FALSE(std::filesystem::exists("qbxp.dat"));
        for (const auto& [name, line] : Pages)
            EXPECT_FALSE(isProtectedFile(name)) << name;
        EXPECT_FALSE(isProtectedFile(Version));
        if (finished)
            break;
        restore();
    }
}

} // namespace
} // namespace quillbox::store

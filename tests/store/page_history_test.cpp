// SPDX-License-Identifier: GPL-3.0-or-later
// The pages' history through the data directory: a version for every save that replaces a page
// file and none otherwise, the newest twenty kept, names that sort as the saves happened, a save
// stopped when its version cannot be kept, and versions that take part in protection.
#include "store/data_directory.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "child_process.h"
#include "data_file_fixture.h"
#include "temp_dir_test.h"

namespace quillbox::store {
namespace {

using testing::dataFileBytes;

std::string read(const std::filesystem::path& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write(const std::filesystem::path& name, const std::string& bytes)
{
    std::ofstream(name, std::ios::binary) << bytes;
}

mode_t modeOf(const char* name)
{
    struct stat st
    {
    };
    EXPECT_EQ(stat(name, &st), 0) << name;
    return st.st_mode & 07777;
}

// The texts of a page's versions, newest first.
std::vector<QStringList> texts(const DataDirectory& directory, const QString& page)
{
    std::vector<QStringList> result;
    for (const DataDirectory::PageVersion& version : directory.pageHistory(page)) {
        EXPECT_EQ(version.unreadable, std::nullopt) << version.unreadable->toStdString();
        result.push_back(version.text);
    }
    return result;
}

class PageHistory : public testing::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The least work the library allows, so that keys are derived in milliseconds.
        setKeyFileLimits({crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN});
    }

    static void save(const DataDirectory& directory, const QStringList& text, const char* page = "qbxa.dat")
    {
        directory.writeTextLines(QLatin1String(page), text, "Accounts");
    }

    static void expectDone(const DataDirectory::ProtectionOutcome& outcome)
    {
        ASSERT_EQ(outcome.refusal, std::nullopt);
        ASSERT_TRUE(outcome.blocked.isEmpty()) << outcome.blocked.join('\n').toStdString();
    }
};

TEST_F(PageHistory, EachSaveThatReplacesAPageFileKeepsWhatItHeldAndNothingElseDoes)
{
    DataDirectory directory;
    save(directory, {"first"});
    EXPECT_FALSE(std::filesystem::exists("qbx-history")) << "a new file replaces nothing";
    save(directory, {"first"});
    EXPECT_FALSE(std::filesystem::exists("qbx-history")) << "the same bytes are not written at all";
    directory.saveTabNames(DataDirectory::defaultTabNames());
    directory.saveTabNames(DataDirectory::defaultTabNames() << "more");
    directory.saveSettings(DataDirectory::defaultSettings());
    directory.saveSettings(DataDirectory::defaultSettings() << "more");
    EXPECT_FALSE(std::filesystem::exists("qbx-history")) << "only the pages keep a history";

    const std::string first = read("qbxa.dat");
    save(directory, {"second", "line"});
    save(directory, {"third"}, "qbxk.dat");
    save(directory, {"fourth"}, "qbxk.dat");
    EXPECT_EQ(modeOf("qbx-history"), 0700u);
    const std::vector<VersionFile> versions = pageVersions("qbxa.dat");
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(read(versions[0].path.toStdString()), first) << "the very bytes the file held";
    EXPECT_EQ(modeOf(versions[0].path.toLocal8Bit().constData()), 0600u);
    EXPECT_LE(std::abs(versions[0].keptAt.secsTo(QDateTime::currentDateTimeUtc())), 60);
    EXPECT_EQ(texts(directory, "qbxa.dat"), std::vector<QStringList>{{"first"}});
    EXPECT_EQ(texts(directory, "qbxk.dat"), std::vector<QStringList>{{"third"}});
    EXPECT_EQ(allPageVersions().size(), 2u);
}

// Saves come faster than the clock's milliseconds here, and one version's name lies in the future
// as if the clock had been set back since: each new version still sorts after every other one.
TEST_F(PageHistory, TwentyOneSavesKeepTheNewestTwentyInTheOrderTheyWereMade)
{
    DataDirectory directory;
    save(directory, {"text 0"});
    std::filesystem::create_directory("qbx-history");
    write("qbx-history/qbxa.dat.29991231T235959.999", dataFileBytes({"from the future"}));
    write("qbx-history/qbxa.dat.notes", "not a version");
    for (int i = 1; i <= 21; ++i)
        save(directory, {QStringLiteral("text %1").arg(i)});

    std::vector<QStringList> expected;
    for (int i = 20; i >= 1; --i)
        expected.push_back({QStringLiteral("text %1").arg(i)});
    EXPECT_EQ(texts(directory, "qbxa.dat"), expected) << "the oldest two, the future one among them, are gone";
    EXPECT_TRUE(std::filesystem::exists("qbx-history/qbxa.dat.notes")) << "what is no version is left alone";
    std::vector<std::string> names;
    for (const VersionFile& version : pageVersions("qbxa.dat"))
        names.push_back(version.path.toStdString());
    EXPECT_EQ(names.front(), "qbx-history/qbxa.dat.29991231T235959.999-2");
    EXPECT_EQ(names.back(), "qbx-history/qbxa.dat.29991231T235959.999-21");
}

// The save stops before the page file is touched, says why in the system's words, and leaves
// neither a version nor a temporary file behind.
TEST_F(PageHistory, ASaveWhoseVersionCannotBeKeptIsRefusedAndChangesNothing)
{
    const std::string old = dataFileBytes({std::string(200, 'o'), std::string(200, 'o')});
    const struct
    {
        const char* cause;
        void (*prepare)();
        const char* reason;
    } rows[] = {
        {"a file where the folder belongs", [] { write("qbx-history", "a file"); },
         "(Cannot create file qbx-history/qbxa.dat."},
        {"a disk too full for the version, though not for the shorter new page",
         [] {
             signal(SIGXFSZ, SIG_IGN);
             rlimit limit{};
             getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = 300;
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         ": File too large)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cause);
        std::filesystem::remove_all("qbx-history");
        write("qbxa.dat", old);
        const testing::ChildOutcome outcome = testing::runInChild(
            [&row] {
                row.prepare();
                DataDirectory directory;
                save(directory, {"new"});
            },
            false);
        ASSERT_TRUE(outcome.threw);
        EXPECT_EQ(outcome.message.rfind("Cannot save the page Accounts: the text it replaces could not be kept in "
                                        "its history in the folder qbx-history (",
                                        0),
                  0u)
            << outcome.message;
        EXPECT_NE(outcome.message.find(row.reason), std::string::npos) << outcome.message;
        EXPECT_EQ(read("qbxa.dat"), old);
        EXPECT_EQ(entries(), (std::vector<std::string>{"qbx-history", "qbxa.dat"}));
        if (std::filesystem::is_directory("qbx-history")) {
            EXPECT_TRUE(std::filesystem::is_empty("qbx-history"));
        }
    }
}

// Versions are kept in the page file's own format: protected in a protected directory, opened
// with its key and bound to their page, so that one copied back over its page file opens as the
// page did. Protect, a new password and Unprotect convert them with the pages.
TEST_F(PageHistory, VersionsAreProtectedWithThePagesAndSurviveEveryConversion)
{
    // Both fit an unprotected folder's ten bytes, so that Unprotect takes either.
    const QString first = "quincetart";
    const QString second = "rhubarbpie";
    {
        DataDirectory plain;
        save(plain, {"plain 1"});
        save(plain, {"plain 2"});
        expectDone(plain.protect(first, first));
    }
    const auto expectVersions = [](const DataDirectory& directory, FileFormat format) {
        EXPECT_EQ(texts(directory, "qbxa.dat"), (std::vector<QStringList>{{"protected 1"}, {"plain 2"}, {"plain 1"}}));
        for (const VersionFile& version : pageVersions("qbxa.dat"))
            EXPECT_EQ(fileFormat(read(version.path.toStdString())), format) << version.path.toStdString();
    };
    DataDirectory directory;
    ASSERT_EQ(directory.logOn(first, QString()), std::nullopt);
    save(directory, {"protected 1"});
    save(directory, {"protected 2"});
    expectVersions(directory, FileFormat::Protected);

    // Bound to its page: under another page's name it does not open.
    const std::string newest = pageVersions("qbxa.dat").back().path.toStdString();
    write("qbxb.dat", read(newest));
    EXPECT_THROW(directory.readTextLines("qbxb.dat"), ProtectedFileError);
    std::filesystem::remove("qbxb.dat");

    expectDone(directory.changePassword(first, second, second));
    directory.lock();
    ASSERT_EQ(directory.logOn(second, QString()), std::nullopt);
    expectVersions(directory, FileFormat::Protected);

    // A version damaged on the disk is named as the user finds it; the others still read.
    std::string damaged = read(newest);
    damaged.back() = static_cast<char>(damaged.back() ^ 1);
    write(newest, damaged);
    const std::vector<DataDirectory::PageVersion> history = directory.pageHistory("qbxa.dat");
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].unreadable,
              QString::fromStdString(newest + " has been altered or damaged and cannot be read"));
    EXPECT_EQ(history[1].text, QStringList{"plain 2"});
    const std::string repaired = damaged.substr(0, damaged.size() - 1) + static_cast<char>(damaged.back() ^ 1);
    write(newest, repaired);

    expectDone(directory.unprotect(second));
    DataDirectory unprotected;
    ASSERT_EQ(unprotected.logOn(second, unprotected.loadSettings().value(PasswordLine)), std::nullopt);
    expectVersions(unprotected, FileFormat::Plain);

    // Copied back over its page file, with Quillbox closed, the version is the page again.
    std::filesystem::copy_file(newest, "qbxa.dat", std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(DataDirectory().readTextLines("qbxa.dat"), QStringList{"protected 1"});
}

} // namespace
} // namespace quillbox::store

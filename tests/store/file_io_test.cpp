// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/file_io.h"

#include "data_file_fixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "store/data_file.h"
#include "store/line_cipher.h"
#include "temp_dir_test.h"

// The modes that files had when they were created, while a test records them. Qt opens files
// through open64, which this definition stands in for.
std::optional<std::vector<mode_t>> createdModes;

extern "C" int open64(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) == O_CREAT || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    using Open = int (*)(const char*, int, ...);
    static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open64"));
    const int fd = next(path, flags, mode);
    struct stat st
    {
    };
    if (fd >= 0 && createdModes && mode != 0 && fstat(fd, &st) == 0)
        createdModes->push_back(st.st_mode & 07777);
    return fd;
}

// While a test records them, the full syncs (fsync) of files and the files that took a name, by a
// link or a rename, in the order they happened: QSaveFile puts its temporary file in place with
// linkat or rename, which the definitions below stand in for, with renameat and renameat2.
struct FileState
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    bool operator==(const FileState&) const = default;
};
struct FileEvent
{
    bool fullSync = false;
    FileState file;
    std::string placedAs; // the name a link or rename gave the file, without its directory
};
std::optional<std::vector<FileEvent>> fileEvents;

namespace {

template <typename Function> Function nextDefinition(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

FileState stateOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size};
}

// Runs a link or rename and records which file took the name; the file is looked at before, as
// a rename takes its old name away.
template <typename Call> int placing(int directory, const char* from, bool followLink, const char* to, Call call)
{
    struct stat st
    {
    };
    const bool seen = fileEvents && fstatat(directory, from, &st, followLink ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
    const int result = call();
    if (result == 0 && seen)
        fileEvents->push_back({false, stateOf(st), std::filesystem::path(to).filename().string()});
    return result;
}

} // namespace

extern "C" int fsync(int fd)
{
    static const auto next = nextDefinition<int (*)(int)>("fsync");
    const int result = next(fd);
    struct stat st
    {
    };
    if (result == 0 && fileEvents && fstat(fd, &st) == 0)
        fileEvents->push_back({true, stateOf(st), {}});
    return result;
}

extern "C" int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) noexcept
{
    static const auto next = nextDefinition<int (*)(int, const char*, int, const char*, int)>("linkat");
    return placing(fromDirectory, from, (flags & AT_SYMLINK_FOLLOW) != 0, to,
                   [&] { return next(fromDirectory, from, toDirectory, to, flags); });
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    static const auto next = nextDefinition<int (*)(const char*, const char*)>("rename");
    return placing(AT_FDCWD, from, false, to, [&] { return next(from, to); });
}

extern "C" int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) noexcept
{
    static const auto next = nextDefinition<int (*)(int, const char*, int, const char*)>("renameat");
    return placing(fromDirectory, from, false, to, [&] { return next(fromDirectory, from, toDirectory, to); });
}

extern "C" int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned flags) noexcept
{
    static const auto next = nextDefinition<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return placing(fromDirectory, from, false, to, [&] { return next(fromDirectory, from, toDirectory, to, flags); });
}

namespace quillbox::store {
namespace {

using namespace std::string_literals;

using testing::ChildOutcome;
using testing::Nobody;
using testing::runInChild;
using testing::Table;
class FileIo : public testing::TempDirTest
{
};

std::string contentOf(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void putFile(const std::string& name, const std::string& bytes, mode_t mode)
{
    std::ofstream(name, std::ios::binary) << bytes;
    ASSERT_EQ(chmod(name.c_str(), mode), 0);
}

mode_t modeOf(const std::string& name)
{
    struct stat st
    {
    };
    EXPECT_EQ(stat(name.c_str(), &st), 0) << name;
    return st.st_mode & 07777;
}

// The message of the FileError the action throws.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const FileError& error) {
        return error.what();
    }
    return "no error";
}

TEST_F(FileIo, EveryTextByteSurvivesSaveAndLoadAtEveryTablePosition)
{
    // The tab and every byte that valid UTF-8 text holds, apart from the C0 controls.
    std::vector<unsigned char> bytes{'\t'};
    for (int b = 0x20; b <= 0xF4; ++b)
        bytes.push_back(static_cast<unsigned char>(b));
    std::vector<std::string> page;
    for (std::size_t position = 0; position < 10; ++position)
        for (const unsigned char b : bytes)
            page.push_back(std::string(position, 'a') + static_cast<char>(b));
    ASSERT_TRUE(checkSave(page, Table).ok());

    std::vector<std::string> stored = page;
    encrypt(stored, Encipher, Table);
    writeWholeFile("qbxa.dat", formatDataFile(stored));
    std::vector<std::string> loaded = parseDataFile(readWholeFile("qbxa.dat"));
    encrypt(loaded, Decipher, Table);
    EXPECT_EQ(loaded, page);
}

TEST_F(FileIo, MissingFileAgainstEmptyFile)
{
    EXPECT_FALSE(fileExists("qbxa.dat"));
    EXPECT_EQ(errorOf([] { readWholeFile("qbxa.dat"); }), "Cannot open file qbxa.dat: No such file or directory");
    // The name in a message is the name as given, in UTF-8.
    EXPECT_EQ(errorOf([] { readWholeFile(QString::fromUtf8("qbx\xC3\xA4.dat")); }),
              "Cannot open file qbx\xC3\xA4.dat: No such file or directory");

    writeWholeFile("qbxa.dat", formatDataFile({}));
    EXPECT_TRUE(fileExists("qbxa.dat"));
    EXPECT_EQ(std::filesystem::file_size("qbxa.dat"), 0u);
    EXPECT_TRUE(parseDataFile(readWholeFile("qbxa.dat")).empty());
}

TEST_F(FileIo, ReadsAtMostOneByteBeyondTheLimit)
{
    putFile("qbxa.dat", std::string(MaxFileBytes, 'z'), 0600);
    EXPECT_EQ(readWholeFile("qbxa.dat").size(), MaxFileBytes);

    putFile("qbxb.dat", std::string(MaxFileBytes + 1, 'z'), 0600);
    EXPECT_THROW(parseDataFile(readWholeFile("qbxb.dat")), TextTooLargeError);

    // A sparse file of a gibibyte: only the bytes that decide the refusal are read.
    putFile("qbxc.dat", "", 0600);
    std::filesystem::resize_file("qbxc.dat", std::uintmax_t{1} << 30);
    const std::string head = readWholeFile("qbxc.dat");
    EXPECT_EQ(head.size(), MaxFileBytes + 1);
    EXPECT_THROW(parseDataFile(head), TextTooLargeError);
}

TEST_F(FileIo, NewFileIsPrivateToItsOwner)
{
    const mode_t previous = umask(022);
    writeWholeFile("qbxa.dat", "one\r\n");
    umask(previous);
    EXPECT_EQ(modeOf("qbxa.dat"), 0600u);
    EXPECT_EQ(contentOf("qbxa.dat"), "one\r\n");
}

TEST_F(FileIo, TemporaryFileIsPrivateFromItsCreation)
{
    putFile("qbxa.dat", "old\r\n", 0644);
    const mode_t previous = umask(0);
    createdModes.emplace();
    writeWholeFile("qbxa.dat", "new\r\n");
    writeWholeFile("qbxb.dat", "new\r\n");
    const std::vector<mode_t> modes = *createdModes;
    createdModes.reset();
    EXPECT_EQ(umask(previous), 0u) << "the umask is given back";
    EXPECT_EQ(modes, (std::vector<mode_t>{0600, 0600}));
    EXPECT_EQ(modeOf("qbxa.dat"), 0644u);
    EXPECT_EQ(modeOf("qbxb.dat"), 0600u);
}

TEST_F(FileIo, OnlyAFullySyncedFileTakesThePageFilesPlace)
{
    // A full sync, not only of the data, so that the mode set on the temporary file survives a
    // power cut too. A new page file is linked into place, an old one renamed over.
    putFile("qbxb.dat", "old\r\n", 0640);
    for (const char* name : {"qbxa.dat", "qbxb.dat"}) {
        const std::string bytes = "new page\r\n"s + name;
        fileEvents.emplace();
        writeWholeFile(name, bytes);
        const std::vector<FileEvent> events = *fileEvents;
        fileEvents.reset();
        // The last time the page's name was given, and to which file.
        const auto placed = std::find_if(events.rbegin(), events.rend(),
                                         [name](const FileEvent& event) { return event.placedAs == name; });
        ASSERT_NE(placed, events.rend()) << name << ": put in place by a call that this test does not see";
        const FileState file = placed->file;
        EXPECT_EQ(file.size, static_cast<off_t>(bytes.size())) << name;
        const bool synced = std::any_of(events.begin(), std::prev(placed.base()), [&file](const FileEvent& event) {
            return event.fullSync && event.file == file;
        });
        EXPECT_TRUE(synced) << name << ": took its place before every byte of it was synced";
        EXPECT_EQ(contentOf(name), bytes);
    }
}

// What runs before a replacement sees the old file still in place and the new bytes already
// synced; it does not run for a new file or for bytes the file holds already, and what it throws
// leaves the old file as it was.
TEST_F(FileIo, BeforeReplacingRunsBetweenTheSyncAndTheRenameOfAReplacement)
{
    putFile("qbxa.dat", "old\r\n", 0640);
    int calls = 0;
    std::string seen;
    bool newBytesSynced = false;
    const BeforeReplacing look = [&] {
        ++calls;
        seen = contentOf("qbxa.dat");
        newBytesSynced = std::any_of(fileEvents->begin(), fileEvents->end(), [](const FileEvent& event) {
            return event.fullSync && event.file.size == static_cast<off_t>("new page\r\n"s.size());
        });
    };
    fileEvents.emplace();
    writeWholeFile("qbxa.dat", "new page\r\n", look);
    fileEvents.reset();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, "old\r\n");
    EXPECT_TRUE(newBytesSynced);
    EXPECT_EQ(contentOf("qbxa.dat"), "new page\r\n");

    writeWholeFile("qbxa.dat", "new page\r\n", look);
    writeWholeFile("qbxb.dat", "fresh\r\n", look);
    EXPECT_EQ(calls, 1) << "neither the same bytes nor a new file replace anything";

    EXPECT_EQ(errorOf([] { writeWholeFile("qbxa.dat", "other\r\n", [] { throw FileError("kept nothing"); }); }),
              "kept nothing");
    EXPECT_EQ(contentOf("qbxa.dat"), "new page\r\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"qbxa.dat", "qbxb.dat"})) << "no temporary file stays";
}

TEST_F(FileIo, ExistingFileKeepsItsMode)
{
    for (const mode_t mode : {0600, 0640, 0644, 0664, 0666, 0620}) {
        putFile("qbxa.dat", "old\r\n", mode);
        writeWholeFile("qbxa.dat", "new\r\n");
        EXPECT_EQ(modeOf("qbxa.dat"), mode) << std::oct << mode;
        EXPECT_EQ(contentOf("qbxa.dat"), "new\r\n") << std::oct << mode;
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"qbxa.dat"});
}

TEST_F(FileIo, ReadOnlyFileIsRefusedAndLeftAlone)
{
    // No permission bit allows writing: refused even for root, who could write it anyway.
    putFile("qbxa.dat", "old\r\n", 0444);
    EXPECT_EQ(errorOf([] { writeWholeFile("qbxa.dat", "new\r\n"); }), "Cannot create file qbxa.dat");
    EXPECT_EQ(contentOf("qbxa.dat"), "old\r\n");
    EXPECT_EQ(modeOf("qbxa.dat"), 0444u);
    EXPECT_EQ(entries(), std::vector<std::string>{"qbxa.dat"});
}

TEST_F(FileIo, DirectoryInPlaceOfTheFile)
{
    // Open fails here even for root.
    std::filesystem::create_directory("qbxa.dat");
    EXPECT_TRUE(fileExists("qbxa.dat"));
    EXPECT_EQ(errorOf([] { readWholeFile("qbxa.dat"); }), "Cannot open file qbxa.dat");
    EXPECT_EQ(errorOf([] { writeWholeFile("qbxa.dat", "new\r\n"); }), "Cannot create file qbxa.dat");
    EXPECT_TRUE(std::filesystem::is_directory("qbxa.dat"));
}

TEST_F(FileIo, FailedOpenOrCreationSaysTheSystemsReason)
{
    putFile("plain", "", 0600);
    ASSERT_EQ(symlink("loop", "loop"), 0);
    const std::string longName(300, 'q');
    struct Case
    {
        const char* what;
        std::string name;
        bool write;
        std::string message;
    };
    for (const Case& c : {
             Case{"missing directory", "nowhere/qbxa.dat", true,
                  "Cannot create file nowhere/qbxa.dat: No such file or directory"},
             Case{"file as directory, read", "plain/qbxa.dat", false,
                  "Cannot open file plain/qbxa.dat: Not a directory"},
             Case{"file as directory, write", "plain/qbxa.dat", true,
                  "Cannot create file plain/qbxa.dat: Not a directory"},
             Case{"link loop", "loop", false, "Cannot open file loop: Too many levels of symbolic links"},
             Case{"name too long", longName, false, "Cannot open file " + longName + ": File name too long"},
         }) {
        const QString name = QString::fromStdString(c.name);
        EXPECT_EQ(errorOf([&] { c.write ? writeWholeFile(name, "new\r\n") : void(readWholeFile(name)); }), c.message)
            << c.what;
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"loop", "plain"}));
    std::filesystem::remove("loop"); // the clean-up would follow it
}

TEST_F(FileIo, ReadOnlyDirectoryKeepsOldFile)
{
    putFile("qbxa.dat", "old\r\n", 0644);
    // The writable file belongs to whoever runs the child, so only the directory stands in the way.
    if (geteuid() == 0) {
        ASSERT_EQ(chown("qbxa.dat", Nobody, Nobody), 0);
    }
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);

    const ChildOutcome existing = runInChild([] { writeWholeFile("qbxa.dat", "new\r\n"); }, true);
    const ChildOutcome fresh = runInChild([] { writeWholeFile("qbxb.dat", "new\r\n"); }, true);
    if (existing.skipped)
        GTEST_SKIP() << "running as root and cannot drop to an unprivileged user";
    EXPECT_TRUE(existing.threw);
    EXPECT_EQ(existing.message, "Cannot create file qbxa.dat");
    EXPECT_TRUE(fresh.threw);
    EXPECT_EQ(fresh.message, "Cannot create file qbxb.dat");
    EXPECT_EQ(contentOf("qbxa.dat"), "old\r\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"qbxa.dat"});
}

TEST_F(FileIo, UnreadableFile)
{
    putFile("qbxa.dat", "secret\r\n", 0000);
    const ChildOutcome outcome = runInChild([] { readWholeFile("qbxa.dat"); }, true);
    if (outcome.skipped)
        GTEST_SKIP() << "running as root and cannot drop to an unprivileged user";
    EXPECT_TRUE(outcome.threw);
    EXPECT_EQ(outcome.message, "Cannot open file qbxa.dat");
}

TEST_F(FileIo, FailedWriteKeepsOldFileWhole)
{
    // A file size limit makes the write fail part-way for any user, as a full disk would. Pages
    // smaller than the write buffer fail only when it is flushed, larger ones while writing.
    const std::string old = "old page\r\n"s + std::string(3000, 'o');
    for (const std::size_t size : {2000u, 9000u, 20000u, 200000u}) {
        putFile("qbxa.dat", old, 0640);
        const ChildOutcome outcome = runInChild(
            [size] {
                signal(SIGXFSZ, SIG_IGN);
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = 1000;
                setrlimit(RLIMIT_FSIZE, &limit);
                writeWholeFile("qbxa.dat", std::string(size, 'n'));
            },
            false);
        EXPECT_TRUE(outcome.threw) << size;
        // What the system says when a write passes the file size limit.
        EXPECT_EQ(outcome.message, "Cannot write file qbxa.dat: File too large") << size;
        EXPECT_EQ(contentOf("qbxa.dat"), old) << size;
        EXPECT_EQ(modeOf("qbxa.dat"), 0640u) << size;
        EXPECT_EQ(entries(), std::vector<std::string>{"qbxa.dat"}) << size;
    }
}

TEST_F(FileIo, SavingTheBytesTheFileHoldsWritesNothing)
{
    putFile("qbxa.dat", "same\r\n", 0444);
    const auto before = std::filesystem::last_write_time("qbxa.dat");
    EXPECT_EQ(errorOf([] { writeWholeFile("qbxa.dat", "same\r\n"); }), "no error");
    EXPECT_EQ(std::filesystem::last_write_time("qbxa.dat"), before);
    EXPECT_EQ(modeOf("qbxa.dat"), 0444u);
    // A prefix or a longer text is a change like any other.
    EXPECT_EQ(errorOf([] { writeWholeFile("qbxa.dat", "same"); }), "Cannot create file qbxa.dat");
    EXPECT_EQ(errorOf([] { writeWholeFile("qbxa.dat", "same\r\nmore\r\n"); }), "Cannot create file qbxa.dat");

    // A writable file in a read-only directory, for a user whom permissions stop.
    putFile("qbxb.dat", "", 0666);
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
    const ChildOutcome same = runInChild([] { writeWholeFile("qbxb.dat", ""); }, true);
    const ChildOutcome other = runInChild([] { writeWholeFile("qbxb.dat", "new\r\n"); }, true);
    if (same.skipped)
        GTEST_SKIP() << "running as root and cannot drop to an unprivileged user";
    EXPECT_FALSE(same.threw) << same.message;
    EXPECT_EQ(other.message, "Cannot create file qbxb.dat");
    EXPECT_EQ(entries(), (std::vector<std::string>{"qbxa.dat", "qbxb.dat"}));
}

TEST_F(FileIo, OnlyRegularFilesAreReadOrWritten)
{
    ASSERT_EQ(mkfifo("qbxa.dat", 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", "qbxb.dat"), 0);
    ASSERT_EQ(symlink("/dev/null", "qbxc.dat"), 0);
    for (const char* name : {"qbxa.dat", "qbxb.dat", "qbxc.dat"}) {
        EXPECT_EQ(errorOf([name] { readWholeFile(name); }), "Cannot open file "s + name + ": it is not a regular file");
        EXPECT_EQ(errorOf([name] { readPlainFile(name, 1 << 20); }),
                  "Cannot open file "s + name + ": it is not a regular file");
        EXPECT_EQ(errorOf([name] { writeWholeFile(name, "new\r\n"); }),
                  "Cannot create file "s + name + ": it is not a regular file");
    }
    EXPECT_EQ(std::filesystem::status("qbxa.dat").type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(std::filesystem::read_symlink("qbxc.dat"), "/dev/null");
    EXPECT_EQ(entries(), (std::vector<std::string>{"qbxa.dat", "qbxb.dat", "qbxc.dat"}));
}

TEST_F(FileIo, SharedDirectoryRefusesLinksAndFilesOfOthers)
{
    putFile("target", "mine\r\n", 0600);
    ASSERT_EQ(symlink("target", "qbxa.dat"), 0);
    // In a directory only we may write to, a link is followed and its target replaced.
    EXPECT_EQ(readWholeFile("qbxa.dat"), "mine\r\n");
    writeWholeFile("qbxa.dat", "new\r\n");
    EXPECT_EQ(contentOf("target"), "new\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink("qbxa.dat"));

    for (const mode_t shared : {01777, 0777, 0775}) {
        ASSERT_EQ(chmod(dir_.c_str(), shared), 0);
        const std::string reason = ": it is a symbolic link in a directory that other users can write to";
        EXPECT_EQ(errorOf([] { readWholeFile("qbxa.dat"); }), "Cannot open file qbxa.dat" + reason)
            << std::oct << shared;
        EXPECT_EQ(errorOf([] { writeWholeFile("qbxa.dat", "other\r\n"); }), "Cannot create file qbxa.dat" + reason)
            << std::oct << shared;
        EXPECT_EQ(contentOf("target"), "new\r\n");
        // Our own regular files and new files are used as ever.
        writeWholeFile("qbxb.dat", "fresh\r\n");
        EXPECT_EQ(readWholeFile("qbxb.dat"), "fresh\r\n");
        std::filesystem::remove("qbxb.dat");
    }

    if (geteuid() != 0)
        return; // only root can give a file away
    putFile("qbxc.dat", "planted\r\n", 0666);
    ASSERT_EQ(chown("qbxc.dat", Nobody, Nobody), 0);
    const std::string reason = ": it belongs to another user, in a directory that other users can write to";
    EXPECT_EQ(errorOf([] { readWholeFile("qbxc.dat"); }), "Cannot open file qbxc.dat" + reason);
    EXPECT_EQ(errorOf([] { writeWholeFile("qbxc.dat", "secret\r\n"); }), "Cannot create file qbxc.dat" + reason);
    EXPECT_EQ(contentOf("qbxc.dat"), "planted\r\n");
}

} // namespace
} // namespace quillbox::store

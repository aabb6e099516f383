// SPDX-License-Identifier: GPL-3.0-or-later
// What the window does when a data file or the file system is not what a save or a load expects:
// a full disk, a read-only page file, text written in a single-byte code page, a FIFO or a device
// in place of a data file or the help file, a link planted in a directory that others can write.
#include "store/data_directory.h"
#include "store/file_io.h"
#include "ui/button.h"
#include "ui/help_window.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QTextBrowser>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

// Drives the real main window through loads and saves of page files when the file system works
// against it: a write cut short by a size limit, a read-only page file, single-byte text, a
// leading zero byte, a FIFO or device link in place of a file, and a link in a directory others
// can write to. Each test first prepares the data directory with writeFile and dataFile, then
// calls start, logOn and clickTab. It then checks three things: the error dialogs collected in
// dialogs, the bytes left on disk through fileBytes, and the page the notebook stays on. Moving
// off a changed page is what triggers its save, so most checks follow a clickTab.
constexpr int Accounts = 2;
constexpr int Phones = 3;

// Lines of the given count whose data file takes 100 bytes each.
std::vector<std::string> hundredByteLines(int count, char letter)
{
    // Each line is 98 letters, and by the comment above it costs 100 bytes in the data file. So 30
    // lines make a 3000-byte file, and the 20- and 200-line pages below need 2000 and 20000 bytes,
    // both past the 1000-byte limit used for a full disk.
    return std::vector<std::string>(static_cast<std::size_t>(count), std::string(98, letter));
}

// Converts to the QStringList form that the memo's setLines takes and its lines returns, so
// expected and shown text compare directly.
QStringList textLines(const std::vector<std::string>& lines)
{
    QStringList text;
    for (const std::string& line : lines)
        text.append(QString::fromStdString(line));
    return text;
}

// While it lives, no file of the process may grow beyond the limit, as on a full disk; the write
// that would pass it fails instead of ending the process.
class FileSizeLimit
{
public:
    // By POSIX, a write past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process.
    // Ignoring the signal makes that write fail with EFBIG instead. The old handler is kept so the
    // destructor can put it back.
    explicit FileSizeLimit(rlim_t bytes) : handler_(signal(SIGXFSZ, SIG_IGN))
    {
        // The whole previous limit is saved and copied, so the hard limit stays as it was and only
        // the soft limit is lowered, which needs no privilege.
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the handler, so there is no moment when the low limit meets
        // the default SIGXFSZ action.
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, handler_);
    }
    // Copies are deleted because each one would restore the saved limit and handler again when
    // destroyed.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    sighandler_t handler_;
    rlimit previous_{};
};

using FileSafety = WindowTest;

TEST_F(FileSafety, FullDiskLeavesTheOldPageWholeAndSaysSo)
{
    const QByteArray old = dataFile(hundredByteLines(30, 'o'));
    writeFile("qbxa.dat", old);
    TForm1& w = start();
    logOn();
    clickTab(Accounts);
    // Below and above the size of the write buffer.
    for (const int lineCount : {20, 200}) {
        const QStringList page = textLines(hundredByteLines(lineCount, 'n'));
        w.AccountsMemo->setLines(page);
        dialogs.errors.clear();
        {
            // The limit lives only for the tab change and the button click, so both save attempts
            // meet the full disk.
            const FileSizeLimit fullDisk(1000);
            // Leaving the changed Accounts page tries the first save; SaveMemoBtn then tries a
            // second one.
            clickTab(Phones);
            w.SaveMemoBtn->click();
        }
        // Exactly two identical errors come out, one from leaving the tab and one from the Save
        // button.
        EXPECT_EQ(dialogs.errors, std::vector<QString>(2, "Cannot write file qbxa.dat: File too large.")) << lineCount;
        EXPECT_EQ(fileBytes("qbxa.dat"), old) << lineCount;
        // A failed save keeps the notebook on the page and keeps the typed text marked as changed,
        // so nothing is lost.
        EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Accounts) << lineCount;
        EXPECT_TRUE(w.AccountsMemo->changed()) << lineCount;
        EXPECT_EQ(w.AccountsMemo->lines(), page) << lineCount;
        // Only qbxa.dat matches qbxa*, hidden files included, so the failed write left no partial
        // or side file behind.
        EXPECT_EQ(QDir(path(".")).entryList({"qbxa*"}, QDir::Files | QDir::Hidden), QStringList{"qbxa.dat"});
    }
    // With the limit gone, the same button writes the 200-line page that the last pass left in the
    // memo.
    w.SaveMemoBtn->click();
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile(hundredByteLines(200, 'n')));
}

TEST_F(FileSafety, ReadOnlyPageFileCanBeVisitedAndLeft)
{
    const QByteArray locked = dataFile({"locked", "page"});
    writeFile("qbxa.dat", locked);
    // The file gets read bits only, for owner and group, so any write to it would fail.
    QFile::setPermissions(path("qbxa.dat"), QFile::ReadOwner | QFile::ReadGroup);
    TForm1& w = start();
    logOn();
    clickTab(Accounts);
    EXPECT_EQ(w.AccountsMemo->lines(), (QStringList{"locked", "page"}));
    EXPECT_TRUE(w.AccountsMemo->changed()) << "a loaded page counts as changed";
    // Moving off the loaded page still succeeds, and no error is shown, as checked below.
    clickTab(Phones);
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), Phones);

    clickTab(Accounts);
    // Button14 locks the window, seen as Panel1 showing again; logOn unlocks it before the close.
    w.Button14->click();
    EXPECT_TRUE(w.Panel1->isVisible()) << "Return locks";
    logOn();
    w.close();
    EXPECT_FALSE(w.isVisible()) << "closing closes";
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(fileBytes("qbxa.dat"), locked);
    // The window neither rewrites the file nor changes its permissions.
    EXPECT_EQ(std::filesystem::status(path("qbxa.dat").toStdString()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
}

TEST_F(FileSafety, SingleBytePageIsShownAndWrittenBackAsUtf8OnceEdited)
{
    const QByteArray singleByte = dataFile({"caf\xE9", "\x80 5 \x96 na\xEFve", "plain"});
    writeFile("qbxa.dat", singleByte);
    TForm1& w = start();
    logOn();
    clickTab(Accounts);
    const QStringList text{QString::fromUtf8("café"), QString::fromUtf8("€ 5 – naïve"), "plain"};
    EXPECT_EQ(w.AccountsMemo->lines(), text);
    clickTab(Phones);
    EXPECT_EQ(fileBytes("qbxa.dat"), singleByte) << "a page only looked at is not written";
    clickTab(Accounts);
    // Editing one line marks the page changed, so leaving it rewrites all three lines.
    w.AccountsMemo->setLine(2, "edited");
    clickTab(Phones);
    // The whole file comes back as UTF-8, including the two lines that were not edited.
    EXPECT_EQ(fileBytes("qbxa.dat"), dataFile({"caf\xC3\xA9", "\xE2\x82\xAC 5 \xE2\x80\x93 na\xC3\xAFve", "edited"}));
    clickTab(Accounts);
    EXPECT_EQ(w.AccountsMemo->lines(), (QStringList{text[0], text[1], "edited"}));
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(FileSafety, SingleByteTabNamesAndPasswordReadTheSame)
{
    writeFile("qbxg.dat",
              dataFile({"Caf\xE9", "Num\xE9ros", "Pass", "Addr", "Dates", "To Do", "Email", "Notes", "Misc."}));
    // The first line of qbxh.dat is shown in SecretMemo and is the password that logOn must match
    // below.
    writeFile("qbxh.dat", dataFile({"caf\xE9", "", "Times New Roman", "10"}));
    TForm1& w = start();
    EXPECT_EQ(w.TabbedNotebook1->pageCaption(Accounts), QString::fromUtf8("Café"));
    EXPECT_EQ(w.TabbedNotebook1->pageCaption(Phones), QString::fromUtf8("Numéros"));
    EXPECT_EQ(w.SecretMemo->line(0), QString::fromUtf8("café"));
    logOn(QString::fromUtf8("café"));
    EXPECT_TRUE(w.TabbedNotebook1->isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
}

// A page file that starts with a zero byte, in a directory that was never protected, is reported
// by name when its page is selected; the logon and the other pages work.
TEST_F(FileSafety, AZeroFirstByteIsReportedByItsPageAndBlocksNothingElse)
{
    const QByteArray odd = QByteArray(1, '\0') + "junk";
    writeFile("qbxa.dat", odd);
    writeFile("qbxb.dat", dataFile({"555 0100"}));
    TForm1& w = start();
    logOn();
    // A damaged page file does not stop the logon; its error waits until its own page is selected.
    EXPECT_TRUE(w.Panel1->isHidden());
    EXPECT_TRUE(dialogs.errors.empty());
    clickTab(Accounts);
    EXPECT_EQ(dialogs.errors, std::vector<QString>{"Cannot read file qbxa.dat: it is protected, but the key file "
                                                   "qbxp.dat is missing, or it is damaged."});
    // The Phones page still loads normally after the Accounts error.
    clickTab(Phones);
    EXPECT_EQ(w.PhonesMemo->lines(), QStringList{"555 0100"});
    EXPECT_EQ(fileBytes("qbxa.dat"), odd) << "left as it is until new text is saved";
}

TEST_F(FileSafety, FifoInPlaceOfTheSettingsFileIsRefusedAndLeftAlone)
{
    // Opening a FIFO for reading blocks until a writer appears, so refusing it by its type is what
    // lets start return here.
    ASSERT_EQ(mkfifo(path("qbxh.dat").toLocal8Bit().constData(), 0600), 0);
    start();
    // For the settings file, the error carries the noPasswordReason text after the refusal.
    EXPECT_EQ(dialogs.errors, std::vector<QString>{"Cannot open file qbxh.dat: it is not a regular file.\n" +
                                                   quillbox::store::DataDirectory::noPasswordReason() + "."});
    // The FIFO is still there and has not been replaced by a regular file.
    EXPECT_TRUE(QFileInfo(path("qbxh.dat")).exists() && !QFileInfo(path("qbxh.dat")).isFile());
}

TEST_F(FileSafety, FifoOrDeviceInPlaceOfAPageFileIsRefusedAndLeftAlone)
{
    ASSERT_EQ(mkfifo(path("qbxa.dat").toLocal8Bit().constData(), 0600), 0);
    // A link to /dev/zero gives a read that never reaches end of file; it must be refused like the
    // FIFO.
    ASSERT_TRUE(QFile::link("/dev/zero", path("qbxb.dat")));
    TForm1& w = start();
    logOn();
    clickTab(Accounts);
    EXPECT_EQ(dialogs.errors, std::vector<QString>{"Cannot open file qbxa.dat: it is not a regular file."});
    w.AccountsMemo->setLines({"typed"});
    // Saving onto the FIFO is refused as well, and the typed text stays marked as changed.
    w.SaveMemoBtn->click();
    EXPECT_EQ(dialogs.errors.back(), "Cannot create file qbxa.dat: it is not a regular file.");
    EXPECT_TRUE(w.AccountsMemo->changed());
    // After the memo is cleared, the last error on moving to Phones is the refusal of qbxb.dat.
    w.AccountsMemo->clearLines();
    clickTab(Phones);
    EXPECT_EQ(dialogs.errors.back(), "Cannot open file qbxb.dat: it is not a regular file.");
    // Both odd files are left as they were: the FIFO is still a FIFO and the link still points at
    // /dev/zero.
    EXPECT_EQ(std::filesystem::status(path("qbxa.dat").toStdString()).type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(QFileInfo(path("qbxb.dat")).symLinkTarget(), "/dev/zero");
}

TEST_F(FileSafety, HelpFileIsReadOnlyWhenItIsARegularFileOfSaneSize)
{
    // The real help file reads to more than 100 characters, so the checks below refuse only bad
    // files.
    EXPECT_GT(ui::readHelpFile(QStringLiteral(HELP_FILE)).size(), 100);

    ASSERT_EQ(mkfifo(path("fifo.hlp").toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", path("zero.hlp")));
    writeFile("huge.hlp", {});
    // 2u << 20 is 2097152 bytes, twice the 1 MB cap.
    std::filesystem::resize_file(path("huge.hlp").toStdString(), 2u << 20);
    struct Case
    {
        const char* name;
        const char* message;
    };
    for (const Case& c : {Case{"fifo.hlp", "Cannot open file fifo.hlp: it is not a regular file"},
                          Case{"zero.hlp", "Cannot open file zero.hlp: it is not a regular file"},
                          Case{"huge.hlp", "Cannot open file huge.hlp: it is larger than 1 MB"}}) {
        // Each bad file must throw FileError. The thrown message has no final period; the window
        // below adds one.
        try {
            ui::readHelpFile(c.name);
            ADD_FAILURE() << c.name << " was read";
        } catch (const quillbox::store::FileError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }

    // The help window says why it shows nothing.
    ui::HelpWindow::showTopic(QStringLiteral("fifo.hlp"), 55, nullptr);
    QTextBrowser* shown = nullptr;
    // Takes the visible top-level window that holds a QTextBrowser; if several qualify, the last
    // one found wins.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* browser = window->findChild<QTextBrowser*>(); browser && window->isVisible())
            shown = browser;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->toPlainText(), "Cannot open file fifo.hlp: it is not a regular file.");
    // Closed so the help window does not stay open into later tests.
    shown->window()->close();
}

TEST_F(FileSafety, LinkInADirectoryOthersCanWriteIsRefused)
{
    // Sets every read, write and execute flag for owner, user, group and other, so the directory
    // is writable by others.
    ASSERT_TRUE(QFile::setPermissions(path("."), QFileDevice::Permissions(0x7777)));
    writeFile("mine.txt", "precious");
    // qbxa.dat is planted as a link to a file that must not be touched.
    ASSERT_TRUE(QFile::link("mine.txt", path("qbxa.dat")));
    TForm1& w = start();
    logOn();
    EXPECT_TRUE(dialogs.errors.empty()) << "new settings files are created as ever";
    clickTab(Accounts);
    const QString reason = ": it is a symbolic link in a directory that other users can write to.";
    // The link is refused when the page is read.
    EXPECT_EQ(dialogs.errors, std::vector<QString>{"Cannot open file qbxa.dat" + reason});
    w.AccountsMemo->setLines({"secret"});
    w.SaveMemoBtn->click();
    // The link is refused again when the page is written.
    EXPECT_EQ(dialogs.errors.back(), "Cannot create file qbxa.dat" + reason);
    // The link's target keeps its bytes, and the link is left in place.
    EXPECT_EQ(fileBytes("mine.txt"), "precious");
    EXPECT_TRUE(QFileInfo(path("qbxa.dat")).isSymLink());
}

} // namespace

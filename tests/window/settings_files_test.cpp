// SPDX-License-Identifier: GPL-3.0-or-later
// The tab-name and settings files: created with their defaults, read at every start, and a
// failure to read them never strands the user.
#include "ui/edit.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "window_fixture.h"

#include <QFileInfo>
#include <QFrame>

namespace {

// The same reason is shared by the start-up error, where it follows the per-file lines, and by the
// logon refusal; each use adds the closing full stop itself.
const QString NoPasswordReason = "No password can be accepted in this run, because the settings file qbxh.dat, "
                                 "which holds the password, could not be read or created. Make that file "
                                 "readable, or this folder writable, then start Quillbox again";

// These are the nine text-page captions only; the Options tab keeps its own caption whatever
// qbxg.dat holds, as the second-start test checks.
const QStringList DefaultCaptions{"Accounts", "Phone #s", "Passwords", "Address", "Dates",
                                  "To Do",    "Email",    "Notes",     "Misc."};

using Settings = WindowTest;

// A fresh start writes qbxg.dat with the nine captions, and qbxh.dat with the password, an empty
// second line, the font family and the size. Both files get owner-only read and write, and the
// form then shows the very values it wrote.
TEST_F(Settings, FirstStartCreatesBothFilesWithTheDefaults)
{
    TForm1& w = start();
    EXPECT_EQ(fileBytes("qbxg.dat"),
              dataFile({"Accounts", "Phone #s", "Passwords", "Address", "Dates", "To Do", "Email", "Notes", "Misc."}));
    EXPECT_EQ(fileBytes("qbxh.dat"), dataFile({"marmalade", "", "Times New Roman", "10"}));
    for (const char* name : {"qbxg.dat", "qbxh.dat"})
        EXPECT_EQ(QFileInfo(path(name)).permissions(),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)
            << name << " is readable by its owner only";
    // TabsMemo lists the captions only because qbxg.dat was missing at start; when the file is
    // found, it stays empty.
    EXPECT_EQ(textPageCaptions(w), DefaultCaptions);
    EXPECT_EQ(w.TabsMemo->lines(), DefaultCaptions);
    EXPECT_EQ(w.LogonPassword, "marmalade");
    EXPECT_EQ(w.SecretMemo->lines(), (QStringList{"marmalade", "", "Times New Roman", "10"}));
    // Two memos on different pages both take their font from lines three and four of qbxh.dat.
    for (ui::Memo* memo : {w.AccountsMemo, w.Memo3}) {
        EXPECT_EQ(memo->font().family(), "Times New Roman");
        EXPECT_EQ(memo->font().pointSize(), 10);
    }
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(Settings, SecondStartReadsTheFilesTheFirstCreated)
{
    start();
    // The first window is destroyed before the file is overwritten, so the second start reads the
    // new file and not a live form. Of the twelve lines written, only the first nine become
    // captions.
    form.reset();
    writeFile("qbxg.dat", dataFile({"Bank", "Phones", "Keys", "Homes", "Days", "Chores", "Mail", "Notes", "Other",
                                    "spare 1", "spare 2", "spare 3"}));
    TForm1& w = start();
    EXPECT_EQ(textPageCaptions(w),
              (QStringList{"Bank", "Phones", "Keys", "Homes", "Days", "Chores", "Mail", "Notes", "Other"}));
    EXPECT_TRUE(w.TabsMemo->lines().isEmpty()) << "the tab names are listed only when the file was missing";
    EXPECT_EQ(w.TabbedNotebook1->pageCaption(TForm1::OptionsPage), "Options");
}

// A file with fewer lines than expected reads the missing ones as empty strings, so five captions
// pad out to nine. Extra lines in qbxh.dat are kept in SecretMemo as they are.
TEST_F(Settings, ShortFilesReadAsEmptyLines)
{
    writeFile("qbxg.dat", dataFile({"A", "B", "C", "D", "E"}));
    writeFile("qbxh.dat", dataFile({"abcdefghijKL", "reserved", "", "14", "extra"}));
    TForm1& w = start();
    EXPECT_EQ(textPageCaptions(w), (QStringList{"A", "B", "C", "D", "E", "", "", "", ""}));
    // Line one "abcdefghijKL" yields the password "abcdefghij", and logging on with those ten
    // characters opens the notebook.
    EXPECT_EQ(w.LogonPassword, "abcdefghij") << "only the first ten characters are the password";
    EXPECT_EQ(w.SecretMemo->lines(), (QStringList{"abcdefghijKL", "reserved", "", "14", "extra"}));
    EXPECT_EQ(w.AccountsMemo->font().pointSize(), 14);
    logOn("abcdefghij");
    EXPECT_TRUE(w.TabbedNotebook1->isVisible());
}

// Only the first four characters of the size line are read. " 12" gives 12, "12345" gives 1234 and
// "+9" gives 9. A trailing space, an empty line or letters are refused, and the refusal quotes the
// text as read.
TEST_F(Settings, FontSizeLineIsReadByItsFirstFourCharacters)
{
    struct Case
    {
        const char* line;
        int size;          // 0: refused
        const char* quote; // the text the refusal quotes
    };
    for (const Case& c : {Case{" 12", 12, ""}, Case{"12345", 1234, ""}, Case{"+9", 9, ""}, Case{"12 ", 0, "12 "},
                          Case{"", 0, ""}, Case{"big", 0, "big"}}) {
        writeFile("qbxh.dat", dataFile({"pw", "", "Courier", c.line}));
        // The fixture's dialog record lives across iterations, so it is cleared before each start.
        // The form is reset at the end of each case, so the next start builds a new window from
        // the rewritten file.
        dialogs.errors.clear();
        TForm1& w = start();
        if (c.size) {
            EXPECT_TRUE(dialogs.errors.empty()) << c.line;
            EXPECT_EQ(w.Memo2->font().pointSize(), c.size) << c.line;
        } else {
            EXPECT_EQ(dialogs.errors, std::vector<QString>{QString("'%1' is not a valid integer value.").arg(c.quote)})
                << c.line;
            // When the size is refused, the font keeps size 10 but still takes its family from
            // line three, and the password line is honoured.
            EXPECT_EQ(w.Memo2->font().pointSize(), 10) << "the default size stands";
            EXPECT_TRUE(w.Panel1->isVisible()) << "the logon panel still comes into place";
            EXPECT_EQ(w.Panel1->y(), 0);
            logOn("pw");
            EXPECT_TRUE(w.TabbedNotebook1->isVisible()) << "the password was read all the same";
        }
        EXPECT_EQ(w.Memo2->font().family(), "Courier");
        form.reset();
    }
}

TEST_F(Settings, AnUnreadableSettingsFileAdmitsNoPasswordAndIsNotReplaced)
{
    // A directory named qbxh.dat can be neither read nor replaced, and a qbxg.dat over 32K is
    // refused as well. Both problems go into one error box, their lines joined by newlines. The
    // default captions stand, the oversized file is left untouched, and no password opens the
    // pages, neither the built-in one nor an empty box.
    ASSERT_TRUE(QDir(path(".")).mkdir("qbxh.dat"));
    writeFile("qbxg.dat", QByteArray(40000, 'x'));
    TForm1& w = start();
    EXPECT_EQ(dialogs.errors,
              std::vector<QString>{"Text greater than 32K.\nCannot open file qbxh.dat.\n" + NoPasswordReason + "."});
    EXPECT_EQ(textPageCaptions(w), DefaultCaptions);
    EXPECT_EQ(fileBytes("qbxg.dat"), QByteArray(40000, 'x'));
    EXPECT_TRUE(QFileInfo(path("qbxh.dat")).isDir());
    EXPECT_TRUE(w.Panel1->isVisible());
    EXPECT_EQ(w.Panel1->y(), 0);
    logOn("marmalade");
    EXPECT_FALSE(w.TabbedNotebook1->isVisible()) << "the default password does not open stored data";
    EXPECT_EQ(dialogs.messages, std::vector<QString>{NoPasswordReason + "."}) << "the refusal says why";
    logOn("");
    EXPECT_FALSE(w.TabbedNotebook1->isVisible());
}

TEST_F(Settings, FirstStartWhereNoSettingsFileCanBeMadeSaysWhyNoPasswordIsAccepted)
{
    // A directory that has gone refuses every new file, to root as well, as a read-only one
    // refuses them to its users.
    ASSERT_TRUE(QDir::current().removeRecursively());
    TForm1& w = start();
    EXPECT_EQ(dialogs.errors, std::vector<QString>{"Cannot create file qbxg.dat.\nCannot create file qbxh.dat.\n" +
                                                   NoPasswordReason + "."});
    EXPECT_EQ(textPageCaptions(w), DefaultCaptions);
    EXPECT_TRUE(w.Panel1->isVisible());
    logOn("marmalade");
    EXPECT_FALSE(w.TabbedNotebook1->isVisible());
    EXPECT_EQ(dialogs.messages, std::vector<QString>{NoPasswordReason + "."});
    EXPECT_TRUE(w.Edit1->text().isEmpty());
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// What a command-line user and a desktop meet: --help, --version, --lock-after and --data-dir, the
// data directory made or refused, and the help file found where it was installed.
#include "app/application.h"
#include "build_settings.h"
#include "ui/help_window.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

using quillbox::app::readCommandLine;
using namespace std::chrono_literals;

namespace {

// readCommandLine splits arguments into the run's options, a data directory, and the options
// passed on to Qt.
TEST(CommandLine, SetsTheRunAndHandsQtItsOwnOptions)
{
    struct Case
    {
        QStringList arguments;
        std::chrono::minutes lockAfter;
        QString dataDirectory;
        QStringList qtArguments;
    };
    for (const Case& c : {
             // With no options the lock time is 10 minutes, and the data directory and Qt
             // arguments are empty.
             Case{{"quillbox"}, 10min, {}, {}},
             Case{{"quillbox", "--lock-after", "5"}, 5min, {}, {}},
             Case{{"quillbox", "--lock-after=0"}, 0min, {}, {}},
             Case{{"quillbox", "--lock-after", "1440"}, 1440min, {}, {}},
             Case{{"quillbox", "--data-dir", "/home/me/.local/share/quillbox"},
                  10min,
                  "/home/me/.local/share/quillbox",
                  {}},
             Case{{"quillbox", "--data-dir=my data", "-lock-after", "3"}, 3min, "my data", {}},
             Case{{"quillbox", "-platform", "offscreen", "--data-dir", "d"}, 10min, "d", {"-platform", "offscreen"}},
             Case{{"quillbox", "--style=Fusion", "-reverse", "-display", ":1"},
                  10min,
                  {},
                  {"-display", ":1", "-style", "Fusion", "-reverse"}},
         }) {
        const auto result = readCommandLine(c.arguments);
        const std::string arguments = c.arguments.join(' ').toStdString();
        // An empty exit code means the program goes on to run; the output is printed if it is not.
        EXPECT_EQ(result.exitCode, std::nullopt) << arguments << ": " << result.output.toStdString();
        EXPECT_EQ(result.options.lockAfter, c.lockAfter) << arguments;
        EXPECT_EQ(result.dataDirectory, c.dataDirectory) << arguments;
        EXPECT_EQ(result.qtArguments, c.qtArguments) << arguments;
    }
}

TEST(CommandLine, RefusesWhatItDoesNotTakeWithAPointerToHelp)
{
    struct Case
    {
        QStringList arguments;
        QString fault;
    };
    // Values from 0 to 1440 minutes are accepted; -1, 1441 and +5 are refused though +5 names a
    // number in range.
    const QString minutes = "--lock-after takes a whole number of minutes from 0 to 1440, not '%1'.";
    for (const Case& c : {
             Case{{"quillbox", "--lock-after", "soon"}, minutes.arg("soon")},
             Case{{"quillbox", "--lock-after", "-1"}, minutes.arg("-1")},
             Case{{"quillbox", "--lock-after", "+5"}, minutes.arg("+5")},
             Case{{"quillbox", "--lock-after", "1441"}, minutes.arg("1441")},
             Case{{"quillbox", "-platform", "offscreen", "--lock-after", "soon"}, minutes.arg("soon")},
             Case{{"quillbox", "--lock-after"}, "Missing value after '--lock-after'."},
             Case{{"quillbox", "--data-dir"}, "Missing value after '--data-dir'."},
             Case{{"quillbox", "--data-dir="}, "--data-dir takes the name of a directory, not an empty text."},
             Case{{"quillbox", "-platform"}, "Missing value after '-platform'."},
             Case{{"quillbox", "--frobnicate"}, "Unknown option 'frobnicate'."},
             Case{{"quillbox", "-platform", "offscreen", "-frobnicate"}, "Unknown option 'frobnicate'."},
             Case{{"/opt/q/quillbox", "notes.txt"},
                  "Unexpected argument 'notes.txt': Quillbox takes no file names; --data-dir names the directory of "
                  "its data files."},
         }) {
        // Each refusal ends with exit code 2.
        const auto result = readCommandLine(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.arguments.join(' ').toStdString();
        // The message always names quillbox, even when the first argument is a full path, and ends
        // with a pointer to --help.
        EXPECT_EQ(result.output.toStdString(),
                  ("quillbox: " + c.fault + "\nTry 'quillbox --help' for more information.\n").toStdString());
    }
}

TEST(CommandLine, HelpAndVersionAnswerAndEnd)
{
    const auto version = readCommandLine({"/usr/bin/quillbox", "--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The version is the build setting's Version after the program name, on one line.
    EXPECT_EQ(version.output.toStdString(), std::string("Quillbox ") + quillbox::build::Version + "\n");
    EXPECT_EQ(readCommandLine({"quillbox", "-v"}).output, version.output);

    // --help comes after a bad --lock-after value and is still answered with exit code 0.
    const auto help = readCommandLine({"/usr/bin/quillbox", "--lock-after", "soon", "--help"});
    EXPECT_EQ(help.exitCode, 0) << "help is answered whatever else is wrong";
    EXPECT_TRUE(help.output.startsWith("Usage: quillbox [options]\n")) << help.output.toStdString();
    for (const char* option : {"-h, --help", "-v, --version", "--lock-after <minutes>", "0 never locks",
                               "--data-dir <directory>", "~/.local/share/quillbox", "-platform"})
        EXPECT_TRUE(help.output.contains(option)) << option;
    EXPECT_EQ(readCommandLine({"quillbox", "-h"}).output, help.output);
}

TEST(DataDirectory, IsMadePrivateWhenMissingAndRefusedWhenItCannotBeUsed)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // The canonical path is used so that the paths compared with QDir::currentPath below are
    // spelled the same way.
    const QString root = QDir(scratch.path()).canonicalPath();
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir(root).mkdir("shared"));
    // The mode is set explicitly so that the mode checked at the end does not depend on the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/shared").constData(), 0755), 0);
    QFile file(root + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The permission bits of a path, or 0 when stat fails.
    const auto mode = [](const QString& path) {
        struct stat status;
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0u;
    };

    struct Case
    {
        QString directory;
        std::optional<QString> refusal;
    };
    const QString notADirectory = "Cannot use the data directory '%1': Not a directory.";
    // A missing nested directory is made and entered, an existing one is entered, and a file or a
    // path below a file is refused.
    for (const Case& c : {
             Case{root + "/new/deeper", std::nullopt},
             Case{root + "/shared", std::nullopt},
             Case{root + "/file", notADirectory.arg(root + "/file")},
             Case{root + "/file/below", notADirectory.arg(root + "/file/below")},
         }) {
        // A successful call changes the current directory, so each case starts from the same one.
        ASSERT_TRUE(QDir::setCurrent(previous));
        EXPECT_EQ(quillbox::app::enterDataDirectory(c.directory), c.refusal) << c.directory.toStdString();
        // On success the current directory becomes the data directory; on refusal it stays where
        // it was.
        EXPECT_EQ(QDir::currentPath(), c.refusal ? previous : c.directory);
    }
    // The test leaves the current directory where it began.
    ASSERT_TRUE(QDir::setCurrent(previous));
    EXPECT_EQ(mode(root + "/new"), 0700u) << "every directory made on the way is private";
    EXPECT_EQ(mode(root + "/new/deeper"), 0700u);
    EXPECT_EQ(mode(root + "/shared"), 0755u) << "a directory that was there keeps its mode";
}

TEST(HelpFile, IsFoundBesideTheProgramElseWhereItWasInstalled)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QDir root(prefix.path());
    ASSERT_TRUE(root.mkpath("bin"));
    const QString program = root.filePath("bin");
    // The installed help directory is the build setting's path taken from the program directory,
    // cleaned of dot parts.
    const QString installed = QDir::cleanPath(program + '/' + quillbox::build::HelpDirectoryFromProgram);
    ASSERT_TRUE(QDir().mkpath(installed));
    // Makes an empty file; the search needs only the file to exist.
    const auto touch = [](const QString& name) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };

    // With the file in neither place, the bare name is returned, to be looked up in the current
    // directory.
    EXPECT_EQ(ui::locateHelpFile("quillbox.hlp", program), "quillbox.hlp") << "nowhere: the current directory";
    touch(installed + "/quillbox.hlp");
    EXPECT_EQ(ui::locateHelpFile("quillbox.hlp", program), installed + "/quillbox.hlp");
    touch(program + "/quillbox.hlp");
    // With both files present, the one beside the program is chosen over the installed one.
    EXPECT_EQ(ui::locateHelpFile("quillbox.hlp", program), program + "/quillbox.hlp");
}

} // namespace

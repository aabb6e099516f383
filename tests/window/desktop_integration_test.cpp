// What a command-line user and a desktop meet: --help, --version and --lock-after, and the help
// file found where it was installed.
#include "app/application.h"
#include "build_settings.h"
#include "ui/help_window.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using quillbox::app::readCommandLine;
using namespace std::chrono_literals;

namespace {

TEST(CommandLine, SetsTheIdleLockPeriod)
{
    struct Case
    {
        QStringList arguments;
        std::chrono::minutes lockAfter;
    };
    for (const Case& c :
         {Case{{"quillbox"}, 10min}, Case{{"quillbox", "--lock-after", "5"}, 5min},
          Case{{"quillbox", "--lock-after=0"}, 0min}, Case{{"quillbox", "--lock-after", "1440"}, 1440min}}) {
        const auto result = readCommandLine(c.arguments);
        EXPECT_EQ(result.exitCode, std::nullopt) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(result.options.lockAfter, c.lockAfter) << c.arguments.join(' ').toStdString();
    }
}

TEST(CommandLine, RefusesWhatItDoesNotTakeWithAPointerToHelp)
{
    struct Case
    {
        QStringList arguments;
        QString fault;
    };
    const QString minutes = "--lock-after takes a whole number of minutes from 0 to 1440, not '%1'.";
    for (const Case& c : {
             Case{{"quillbox", "--lock-after", "soon"}, minutes.arg("soon")},
             Case{{"quillbox", "--lock-after", "-1"}, minutes.arg("-1")},
             Case{{"quillbox", "--lock-after", "+5"}, minutes.arg("+5")},
             Case{{"quillbox", "--lock-after", "1441"}, minutes.arg("1441")},
             Case{{"quillbox", "--lock-after"}, "Missing value after '--lock-after'."},
             Case{{"quillbox", "--frobnicate"}, "Unknown option 'frobnicate'."},
             Case{{"/opt/q/quillbox", "notes.txt"},
                  "Unexpected argument 'notes.txt': Quillbox takes no file names, it works on the data files of "
                  "the directory it is started from."},
         }) {
        const auto result = readCommandLine(c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.output.toStdString(),
                  ("quillbox: " + c.fault + "\nTry 'quillbox --help' for more information.\n").toStdString());
    }
    // Before Qt has taken its own options, only a wrong --lock-after is certainly wrong.
    const auto early = readCommandLine({"quillbox", "-platform", "offscreen", "--lock-after", "soon"});
    EXPECT_TRUE(early.final);
    EXPECT_EQ(early.exitCode, 2);
    EXPECT_TRUE(early.output.contains(minutes.arg("soon")));
    EXPECT_FALSE(readCommandLine({"quillbox", "-platform", "offscreen", "--lock-after", "5"}).final);
}

TEST(CommandLine, HelpAndVersionAnswerAndEnd)
{
    const auto version = readCommandLine({"/usr/bin/quillbox", "--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output.toStdString(), std::string("Quillbox ") + quillbox::build::Version + "\n");
    EXPECT_EQ(readCommandLine({"quillbox", "-v"}).output, version.output);

    const auto help = readCommandLine({"/usr/bin/quillbox", "--lock-after", "soon", "--help"});
    EXPECT_EQ(help.exitCode, 0) << "help is answered whatever else is wrong";
    EXPECT_TRUE(help.output.startsWith("Usage: quillbox [options]\n")) << help.output.toStdString();
    for (const char* option : {"-h, --help", "-v, --version", "--lock-after <minutes>", "0 never locks"})
        EXPECT_TRUE(help.output.contains(option)) << option;
    EXPECT_EQ(readCommandLine({"quillbox", "-h"}).output, help.output);
}

TEST(HelpFile, IsFoundBesideTheProgramElseWhereItWasInstalled)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QDir root(prefix.path());
    ASSERT_TRUE(root.mkpath("bin"));
    const QString program = root.filePath("bin");
    const QString installed = QDir::cleanPath(program + '/' + quillbox::build::HelpDirectoryFromProgram);
    ASSERT_TRUE(QDir().mkpath(installed));
    const auto touch = [](const QString& name) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };

    EXPECT_EQ(ui::locateHelpFile("quillbox.hlp", program), "quillbox.hlp") << "nowhere: the current directory";
    touch(installed + "/quillbox.hlp");
    EXPECT_EQ(ui::locateHelpFile("quillbox.hlp", program), installed + "/quillbox.hlp");
    touch(program + "/quillbox.hlp");
    EXPECT_EQ(ui::locateHelpFile("quillbox.hlp", program), program + "/quillbox.hlp");
}

} // namespace

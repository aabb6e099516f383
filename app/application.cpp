// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

#include "app/main_window.h"
#include "app/session_end.h"
#include "build_settings.h"
#include "store/data_directory.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace quillbox::app {
namespace {

// The longest idle period the command line takes: a day. Longer is as good as never; 0 says so.
constexpr unsigned MaxLockAfterMinutes = 24 * 60;

// The standard options that every Qt program takes (the qt6options manual), as far as they mean
// something to a widgets program on Linux: those that take a value, then those that take none.
// They are read with the program's own, so that no option is left for Qt to judge once it needs
// the window system.
constexpr std::array QtOptionsWithValue{"platform",        "platformpluginpath", "platformtheme", "plugin",
                                        "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
                                        "display",         "geometry",           "style",         "stylesheet"};
// These take no value. They are registered with no value name, which is how readCommandLine's
// final loop tells them from the options above.
constexpr std::array QtFlags{"reverse", "widgetcount"};

// Writes the text in the locale's encoding and adds no newline; every caller ends its text with
// one.
void print(const QString& text, std::FILE* stream)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// The name the program was started by, for its messages.
QString programName(const QStringList& arguments)
{
    // argv[0] without its directories: "/usr/bin/quillbox" gives "quillbox". An empty list falls
    // back to the fixed name.
    return arguments.isEmpty() ? QStringLiteral("quillbox") : QFileInfo(arguments.front()).fileName();
}

// mkdir -p, with every directory it makes private to the user: the names and dates of the data
// files say something too. Returns the system's error number, 0 once the path is a directory.
int makeDirectories(const std::filesystem::path& path)
{
    struct stat status;
    // stat follows symbolic links, so a link to a directory counts as a directory; any other
    // existing file ends the recursion with ENOTDIR.
    if (::stat(path.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    // Only a missing path is created; any other stat failure, such as EACCES, is returned as it
    // is.
    if (errno != ENOENT)
        return errno;
    // Parents come first: for a/b/c where only a exists, b is made, then c. The recursion stops at
    // the root, whose parent is itself, and at a relative name with no parent.
    if (const std::filesystem::path parent = path.parent_path(); !parent.empty() && parent != path)
        if (const int error = makeDirectories(parent))
            return error;
    // EEXIST counts as success, since the directory may appear between stat and mkdir. S_IRWXU
    // leaves at most mode 0700 once the umask is applied.
    return ::mkdir(path.c_str(), S_IRWXU) == 0 || errno == EEXIST ? 0 : errno;
}

} // namespace

void setUpApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quillbox"));
    QCoreApplication::setApplicationVersion(QLatin1String(build::Version));
    QGuiApplication::setDesktopFileName(DesktopId);
}

// Only parse is used, not process, so the parser neither prints nor exits. Every answer goes back
// in the CommandLine, and no application object is needed.
CommandLine readCommandLine(const QStringList& arguments)
{
    const QString program = programName(arguments);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version of Quillbox."));
    const QCommandLineOption dataDirectory(
        QStringLiteral("data-dir"),
        QStringLiteral("Work on the data files in <directory> instead of the current directory. A directory that "
                       "does not exist is created, readable by you alone."),
        QStringLiteral("directory"));
    const QCommandLineOption lockAfter(
        QStringLiteral("lock-after"),
        QStringLiteral("Lock Quillbox behind its logon panel after <minutes> without keyboard or mouse input, "
                       "as Return does (default %1, at most %2; 0 never locks).")
            .arg(IdleLock::DefaultPeriod.count())
            .arg(MaxLockAfterMinutes),
        QStringLiteral("minutes"));
    QCommandLineParser parser;
    // Qt's own options are words after a single dash ("-platform offscreen"), so ours may be too.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({help, version, dataDirectory, lockAfter});
    // The vector keeps Qt's options after the parser has them, for the loop at the end that reads
    // each one back.
    std::vector<QCommandLineOption> qtOptions;
    for (const char* name : QtOptionsWithValue)
        qtOptions.emplace_back(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    for (const char* name : QtFlags)
        qtOptions.emplace_back(QString::fromLatin1(name));
    for (QCommandLineOption& option : qtOptions) {
        // Left out of the option list; the help text mentions them in one closing sentence
        // instead.
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // The result is judged only after help and version. Either one is answered whenever the parser
    // saw it, even if parse also reported an error.
    const bool parsed = parser.parse(arguments);

    CommandLine result;
    if (parser.isSet(help)) {
        result.exitCode = 0;
        // section(..., 1) keeps everything after the parser's own "Options:\n" heading, so the
        // option list follows the hand-written description.
        result.output =
            QStringLiteral("Usage: %1 [options]\n").arg(program) +
            QStringLiteral("Quillbox keeps everyday data behind a logon password: nine pages of text, each\n"
                           "in an enciphered file of its own, a calendar and a calculator. It works on the\n"
                           "data files of the directory it is started from, or of the one --data-dir names;\n"
                           "its desktop entry starts it with --data-dir on ~/.local/share/quillbox\n"
                           "($XDG_DATA_HOME/quillbox when XDG_DATA_HOME is set).\n\n"
                           "A new Quillbox opens with its password shown under the password box (the\n"
                           "build's default, %1 unless it was built with another); change it on\n"
                           "the Options page.\n\nOptions:\n")
                .arg(QString::fromUtf8(build::DefaultPassword)) +
            parser.helpText().section(QStringLiteral("Options:\n"), 1) +
            QStringLiteral("\nThe standard options of Qt programs (-platform, -display, -style and the like)\n"
                           "are taken as well.\n");
        return result;
    }
    if (parser.isSet(version)) {
        result.exitCode = 0;
        result.output = QStringLiteral("Quillbox %1\n").arg(QLatin1String(build::Version));
        return result;
    }
    // Exit code 2 makes start print to stderr. The program name fills both %1 places: "quillbox:
    // <fault>" and "Try 'quillbox --help'".
    const auto refuse = [&result, &program](const QString& fault) {
        result.exitCode = 2;
        result.output = QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, fault);
        return result;
    };
    if (!parsed)
        return refuse(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("Unexpected argument '%1': Quillbox takes no file names; --data-dir names "
                                     "the directory of its data files.")
                          .arg(parser.positionalArguments().front()));
    if (parser.isSet(lockAfter)) {
        bool number = false;
        const QString value = parser.value(lockAfter);
        const unsigned minutes = value.toUInt(&number);
        // "0" passes and turns the idle lock off. "1441" is over the limit, and a text that is not
        // a number is refused. A leading '+' is refused as well, so "+5" is rejected.
        if (!number || minutes > MaxLockAfterMinutes || value.startsWith(QLatin1Char('+')))
            return refuse(QStringLiteral("--lock-after takes a whole number of minutes from 0 to %1, not '%2'.")
                              .arg(MaxLockAfterMinutes)
                              .arg(value));
        result.options.lockAfter = std::chrono::minutes(minutes);
    }
    if (parser.isSet(dataDirectory)) {
        result.dataDirectory = parser.value(dataDirectory);
        // Refused because an empty dataDirectory means "stay in the current directory" to start.
        if (result.dataDirectory.isEmpty())
            return refuse(QStringLiteral("--data-dir takes the name of a directory, not an empty text."));
    }
    // Options go back out in the single-dash form Qt reads. A flag appears once if it is set. A
    // valued option appears once per use, so "-style A -style B" gives four entries in that order.
    for (const QCommandLineOption& option : qtOptions) {
        const QString name = QLatin1Char('-') + option.names().front();
        if (option.valueName().isEmpty()) {
            if (parser.isSet(option))
                result.qtArguments.append(name);
            continue;
        }
        for (const QString& value : parser.values(option))
            result.qtArguments.append({name, value});
    }
    return result;
}

std::optional<QString> enterDataDirectory(const QString& directory)
{
    // encodeName converts to the file system's encoding, as chdir and mkdir expect.
    const QByteArray path = QFile::encodeName(directory);
    int error = makeDirectories(std::filesystem::path(path.constData()));
    // Each step runs only after the one before has succeeded, so error holds the first failure's
    // number for the message.
    if (error == 0 && ::chdir(path.constData()) != 0)
        error = errno;
    // Checks that the directory just entered is readable; one that can be entered but not read
    // fails here.
    if (error == 0 && ::access(".", R_OK) != 0)
        error = errno;
    if (error == 0)
        return std::nullopt;
    return QStringLiteral("Cannot use the data directory '%1': %2.")
        .arg(directory, QString::fromLocal8Bit(std::strerror(error)));
}

bool lockDataDirectory(store::DataDirectory& directory)
{
    const std::optional<QString> refusal = directory.lockInstance();
    if (refusal)
        ui::dialogs().error(*refusal);
    return !refusal;
}

int run(const RunOptions& options)
{
    setUpApplication();
    // Kept on the heap so its ownership can move into the window once the lock is held. A refused
    // lock returns 1 before any window is built.
    auto directory = std::make_unique<store::DataDirectory>();
    if (!lockDataDirectory(*directory))
        return 1;
    TForm1 window(std::move(directory));
    // Built after the window, so it is destroyed first and never outlives the window it watches.
    IdleLock idleLock(window, options.lockAfter);
    // Logout, shutdown and Ctrl+C keep the page on show and end through exec() as closing does.
    SessionEnd sessionEnd(window);
    window.show();
    // The exit code of exec is not passed on: the run returns 0 whenever the event loop ends.
    QApplication::exec();
    return 0;
}

int start(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine commandLine = readCommandLine(arguments);
    // A set exitCode means help, version or an error. 0 prints to stdout and anything else to
    // stderr, before any application object or display exists.
    if (commandLine.exitCode) {
        print(commandLine.output, *commandLine.exitCode ? stderr : stdout);
        return *commandLine.exitCode;
    }
    // The directory is entered before anything else runs, so run, and the data directory it
    // creates, work relative to it.
    if (!commandLine.dataDirectory.isEmpty()) {
        if (const std::optional<QString> refusal = enterDataDirectory(commandLine.dataDirectory)) {
            print(QStringLiteral("%1: %2\n").arg(programName(arguments), *refusal), stderr);
            return 2;
        }
    }
    // The application object gets Qt's options as they were read above, and none of ours.
    std::vector<QByteArray> qtArguments{QByteArray(argc > 0 ? argv[0] : "quillbox")};
    for (const QString& argument : commandLine.qtArguments)
        qtArguments.push_back(argument.toLocal8Bit());
    // qtArgv points into the QByteArrays of qtArguments. Neither vector may change while the
    // application object lives, and both last until start returns. The list ends in a null
    // pointer, as argv does.
    std::vector<char*> qtArgv;
    for (QByteArray& argument : qtArguments)
        qtArgv.push_back(argument.data());
    qtArgv.push_back(nullptr);
    // QApplication keeps references to argc and argv, so both must outlive it; here they are
    // locals of this same scope.
    int qtArgc = static_cast<int>(qtArguments.size());
    QApplication application(qtArgc, qtArgv.data());
    return run(commandLine.options);
}

} // namespace quillbox::app

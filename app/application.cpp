#include "app/application.h"

#include "app/main_window.h"
#include "app/session_end.h"
#include "build_settings.h"
#include "store/data_directory.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace quillbox::app {
namespace {

// The longest idle period the command line takes: a day. Longer is as good as never; 0 says so.
constexpr unsigned MaxLockAfterMinutes = 24 * 60;

void print(const QString& text, std::FILE* stream)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

void setUpApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quillbox"));
    QCoreApplication::setApplicationVersion(QLatin1String(build::Version));
    QGuiApplication::setDesktopFileName(DesktopId);
}

CommandLine readCommandLine(const QStringList& arguments)
{
    const QString program = arguments.isEmpty() ? QStringLiteral("quillbox") : QFileInfo(arguments.front()).fileName();
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version of Quillbox."));
    const QCommandLineOption lockAfter(
        QStringLiteral("lock-after"),
        QStringLiteral("Lock Quillbox behind its logon panel after <minutes> without keyboard or mouse input, "
                       "as Return does (default %1, at most %2; 0 never locks).")
            .arg(IdleLock::DefaultPeriod.count())
            .arg(MaxLockAfterMinutes),
        QStringLiteral("minutes"));
    QCommandLineParser parser;
    parser.addOptions({help, version, lockAfter});
    const bool parsed = parser.parse(arguments);

    CommandLine result;
    if (parser.isSet(help)) {
        result.final = true;
        result.exitCode = 0;
        result.output = QStringLiteral("Usage: %1 [options]\n"
                                       "Quillbox keeps everyday data behind a logon password: nine pages of text, "
                                       "each\nin an enciphered file of its own, a calendar and a calculator. It works "
                                       "on the\ndata files of the directory it is started from; its desktop entry "
                                       "starts it\nin your home directory.\n\n"
                                       "A new Quillbox opens with its password shown under the password box (the\n"
                                       "build's default, %2 unless it was built with another); change it on\n"
                                       "the Options page.\n\nOptions:\n")
                            .arg(program, QString::fromUtf8(build::DefaultPassword)) +
                        parser.helpText().section(QStringLiteral("Options:\n"), 1);
        return result;
    }
    if (parser.isSet(version)) {
        result.final = true;
        result.exitCode = 0;
        result.output = QStringLiteral("Quillbox %1\n").arg(QLatin1String(build::Version));
        return result;
    }
    const auto refuse = [&result, &program](const QString& fault) {
        result.exitCode = 2;
        result.output = QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, fault);
        return result;
    };
    if (!parser.values(lockAfter).isEmpty()) {
        bool number = false;
        const QString value = parser.value(lockAfter);
        const unsigned minutes = value.toUInt(&number);
        result.final = !number || minutes > MaxLockAfterMinutes || value.startsWith(QLatin1Char('+'));
        if (result.final)
            return refuse(QStringLiteral("--lock-after takes a whole number of minutes from 0 to %1, not '%2'.")
                              .arg(MaxLockAfterMinutes)
                              .arg(value));
        result.options.lockAfter = std::chrono::minutes(minutes);
    }
    // Options and arguments this parser does not know may be Qt's own ("-platform offscreen").
    if (!parsed)
        return refuse(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("Unexpected argument '%1': Quillbox takes no file names, it works on the data "
                                     "files of the directory it is started from.")
                          .arg(parser.positionalArguments().front()));
    return result;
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
    auto directory = std::make_unique<store::DataDirectory>();
    if (!lockDataDirectory(*directory))
        return 1;
    TForm1 window(std::move(directory));
    IdleLock idleLock(window, options.lockAfter);
    // Logout, shutdown and Ctrl+C keep the page on show and end through exec() as closing does.
    SessionEnd sessionEnd(window);
    window.show();
    QApplication::exec();
    return 0;
}

int start(int& argc, char* argv[])
{
    // --help, --version and a wrong --lock-after are answered before the window system is reached,
    // so that they work without a display. Other faults of the command line are judged once
    // QApplication has taken the options that are its own (-platform, -style and the like).
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const CommandLine early = readCommandLine(arguments); early.final) {
        print(early.output, *early.exitCode ? stderr : stdout);
        return *early.exitCode;
    }
    QApplication application(argc, argv);
    const CommandLine commandLine = readCommandLine(QCoreApplication::arguments());
    if (commandLine.exitCode) {
        print(commandLine.output, stderr);
        return *commandLine.exitCode;
    }
    return run(commandLine.options);
}

} // namespace quillbox::app

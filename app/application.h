// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/idle_lock.h"
#include "store/instance_lock.h"

namespace quillbox::store {
class DataDirectory;
}

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace quillbox::app {

// The lock file that keeps a second Quillbox out of a data directory.
inline const QString LockFileName = QString::fromLatin1(store::InstanceLock::FileName);

// The one reverse-DNS name of the program on the desktop: its .desktop entry, icon and AppStream
// metainfo carry it.
inline const QString DesktopId = QStringLiteral("org.quillbox.Quillbox");

// What the program sets before its window exists: the application title "Quillbox", which
// titles the error boxes. It is set as the application's name, not as a display name, which Qt
// would append to the title of every other window (the plain message box is titled with the
// program file's name alone).
void setUpApplication();

// Takes the lock on the data directory for this run. Returns false, after telling the user why in
// the error box, when another Quillbox works there or the lock file cannot be judged (see
// InstanceLock::acquire). A lock left by a run that was killed or crashed is taken over. Where
// no lock file can be made at all (a directory this user may not write to), nothing can be saved
// there either, and the run goes on without the lock.
bool lockDataDirectory(store::DataDirectory& directory);

// What the command line sets for a run.
struct RunOptions
{
    std::chrono::minutes lockAfter = IdleLock::DefaultPeriod;
};

// What a command line asks for: a run with its options, or (exitCode set) a text to print and an
// exit code, 0 for --help and --version, 2 for a command line in error (its text then goes to
// the error stream). The whole command line is judged here, before the window system is reached,
// so that every answer comes without a display.
struct CommandLine
{
    RunOptions options;
    // The data directory to enter before the run, as given; empty for the current directory.
    QString dataDirectory;
    std::optional<int> exitCode;
    QString output;
    // The standard options of every Qt program that the command line holds, for the application
    // object, each as Qt reads it: "-platform", "offscreen".
    QStringList qtArguments;
};
CommandLine readCommandLine(const QStringList& arguments);

// Makes the directory the current one, first creating it, and any missing directory above it,
// readable by the user alone. Returns the message for the user when it cannot be used: it is not
// a directory, cannot be created, entered or read.
std::optional<QString> enterDataDirectory(const QString& directory);

// The program once the application object exists, in the current directory: returns the exit
// code, 0 when the main window has closed.
int run(const RunOptions& options = {});

// The whole program, from main's arguments.
int start(int argc, char* argv[]);

} // namespace quillbox::app

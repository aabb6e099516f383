#pragma once

#include <QString>

class QLockFile;

namespace quillbox::app {

// The lock file that keeps a second Quillbox out of a data directory.
inline const QString LockFileName = QStringLiteral("quillbox.lock");

// What the program sets before its window exists: the application title "Quillbox", which
// titles the error boxes. It is set as the application's name, not as a display name, which Qt
// would append to the title of every other window (the plain message box is titled with the
// program file's name alone).
void setUpApplication();

// Takes the lock on the data directory for this run. Returns false, after telling the user, when
// another Quillbox works there. A lock left by a run that was killed or crashed is taken over.
// Where no lock file can be made at all (a directory this user may not write to), nothing can be
// saved there either, and the run goes on without the lock.
bool lockDataDirectory(QLockFile& lock);

// The program once the application object exists, in the current directory: returns the exit
// code, 0 when the main window has closed.
int run();

} // namespace quillbox::app

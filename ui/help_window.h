// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

#include <map>

class QTextBrowser;

namespace ui {

// The topics of a help file. The format is our own plain text: a line "[N] Title" starts
// topic N; the lines up to the next such line are its text; lines starting with "#" before the
// first topic are comments.
struct HelpTopic
{
    QString title;
    QString text;
};
std::map<int, HelpTopic> parseHelpFile(const QString& content);

// The text of a help file. Only a regular file of at most a megabyte is read, so that a FIFO or
// a device of that name never leaves the help window waiting or reading without end. Throws
// quillbox::store::FileError with the reason otherwise.
QString readHelpFile(const QString& name);

// Where the help file of that name is: beside the program (as built), else in the data directory
// it is installed to, found from the program's own directory so that an installation can move;
// else the name alone, in the current directory.
QString locateHelpFile(const QString& name, const QString& programDirectory);

// A small window that shows one topic of the help file at a time.
class HelpWindow : public QDialog
{
    Q_OBJECT

public:
    // Opens (or brings forward) the one help window of the program at the given topic, from the
    // help file that locateHelpFile finds beside the running program. The help window
    // belongs to the window it was opened from and never keeps the program running: closing
    // the main window ends the program with help still open.
    static void showTopic(const QString& helpFile, int topic, QWidget* owner);

private:
    explicit HelpWindow(QWidget* owner);
    // Shows a topic of the help file, and the window with it.
    void showTopicOf(const QString& helpFile, int topic);

    QTextBrowser* browser_;
};

} // namespace ui

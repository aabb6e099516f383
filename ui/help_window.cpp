// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help_window.h"

#include "build_settings.h"
#include "store/file_io.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace ui {

namespace {
// A help file is a page or two of text; anything much larger is no help file.
constexpr std::size_t MaxHelpBytes = 1 << 20;
} // namespace

QString readHelpFile(const QString& name)
{
    // Asks for one byte more than the limit, so that a result longer than MaxHelpBytes shows the
    // file is too large without reading all of it.
    const std::string bytes = quillbox::store::readPlainFile(name, MaxHelpBytes + 1);
    if (bytes.size() > MaxHelpBytes)
        throw quillbox::store::FileError("Cannot open file " + name.toStdString() + ": it is larger than 1 MB");
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString locateHelpFile(const QString& name, const QString& programDirectory)
{
    const QDir program(programDirectory);
    // The candidates are tried in order: directly in the program's directory, then under the
    // install directory relative to it; the first that exists wins, with "." and ".." parts
    // cleaned away.
    for (const QString& candidate :
         {program.filePath(name),
          program.filePath(QLatin1String(quillbox::build::HelpDirectoryFromProgram) + QLatin1Char('/') + name)}) {
        if (QFile::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    // The bare name is left for QFile to resolve against the current directory.
    return name;
}

std::map<int, HelpTopic> parseHelpFile(const QString& content)
{
    // Group 1 is the topic number and group 2 the rest of the line as its title. The line is
    // trimmed first, so "  [3] Saving" still starts topic 3 with the title "Saving".
    static const QRegularExpression topicLine(QStringLiteral(R"(^\[(\d+)\]\s*(.*)$)"));
    std::map<int, HelpTopic> topics;
    HelpTopic* current = nullptr;
    for (const QString& line : content.split(QLatin1Char('\n'))) {
        const auto match = topicLine.match(line.trimmed());
        if (match.hasMatch()) {
            // A number seen twice reuses its map entry: the later title replaces the earlier one,
            // and the later lines are appended to the earlier text.
            current = &topics[match.captured(1).toInt()];
            current->title = match.captured(2);
        } else if (current) {
            current->text += line + QLatin1Char('\n');
        }
    }
    for (auto& [number, topic] : topics)
        topic.text = topic.text.trimmed();
    return topics;
}

HelpWindow::HelpWindow(QWidget* owner) : QDialog(owner), browser_(new QTextBrowser(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Without this the help window would count as a top-level window that keeps the application
    // from quitting.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_);
    resize(360, 260);
}

void HelpWindow::showTopic(const QString& helpFile, int topic, QWidget* owner)
{
    // The QPointer turns null once the window has deleted itself on close or gone with its owner,
    // so the next call builds a fresh window instead of using a dangling one.
    static QPointer<HelpWindow> window;
    if (!window) {
        window = new HelpWindow(owner); // deletes itself when closed, or goes with its owner
        // Beside its owner, not over it, so that the window it helps with stays in view.
        if (owner)
            window->move(owner->frameGeometry().topRight() + QPoint(8, 0));
    }
    window->showTopicOf(helpFile, topic);
}

void HelpWindow::showTopicOf(const QString& helpFile, int topic)
{
    const QString path = locateHelpFile(helpFile, QCoreApplication::applicationDirPath());
    // A missing file has no topics; a file that cannot be read says why.
    QString problem;
    std::map<int, HelpTopic> topics;
    try {
        // A path that does not exist leaves both topics and problem empty, which leads to the "not
        // found" text below.
        if (QFile::exists(path))
            topics = parseHelpFile(readHelpFile(path));
    } catch (const quillbox::store::FileError& error) {
        problem = QString::fromUtf8(error.what());
    }
    if (const auto found = topics.find(topic); found != topics.end()) {
        setWindowTitle(found->second.title);
        browser_->setPlainText(found->second.text);
    } else {
        setWindowTitle(QStringLiteral("Help"));
        // The message names the help file as it was asked for, not the path it was looked for at.
        browser_->setPlainText(problem.isEmpty() ? tr("Help topic %1 was not found in %2.").arg(topic).arg(helpFile)
                                                 : problem + QLatin1Char('.'));
    }
    show();
    raise();
    activateWindow();
}

} // namespace ui

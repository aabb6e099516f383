#include "ui/help_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace ui {

std::map<int, HelpTopic> parseHelpFile(const QString& content)
{
    static const QRegularExpression topicLine(QStringLiteral(R"(^\[(\d+)\]\s*(.*)$)"));
    std::map<int, HelpTopic> topics;
    HelpTopic* current = nullptr;
    for (const QString& line : content.split(QLatin1Char('\n'))) {
        const auto match = topicLine.match(line.trimmed());
        if (match.hasMatch()) {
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
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_);
    resize(360, 260);
}

void HelpWindow::showTopic(const QString& helpFile, int topic, QWidget* owner)
{
    static QPointer<HelpWindow> window;
    if (!window) {
        window = new HelpWindow(owner); // deletes itself when closed, or goes with its owner
        // Beside its owner, not over it, so that the window it helps with stays in view.
        if (owner)
            window->move(owner->frameGeometry().topRight() + QPoint(8, 0));
    }
    window->show(helpFile, topic);
}

void HelpWindow::show(const QString& helpFile, int topic)
{
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath(helpFile);
    QFile file(QFile::exists(besideProgram) ? besideProgram : helpFile);
    const auto topics =
        file.open(QIODevice::ReadOnly) ? parseHelpFile(QString::fromUtf8(file.readAll())) : std::map<int, HelpTopic>{};
    if (const auto found = topics.find(topic); found != topics.end()) {
        setWindowTitle(found->second.title);
        browser_->setPlainText(found->second.text);
    } else {
        setWindowTitle(QStringLiteral("Help"));
        browser_->setPlainText(tr("Help topic %1 was not found in %2.").arg(topic).arg(helpFile));
    }
    QDialog::show();
    raise();
    activateWindow();
}

} // namespace ui

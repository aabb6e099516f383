#include "app/main_window.h"

#include "build_settings.h"
#include "options/option_modes.h"
#include "options/settings_files.h"
#include "store/data_file.h"
#include "store/file_io.h"
#include "store/protected_directory.h"
#include "ui/conversions.h"
#include "ui/error.h"
#include "ui/memo.h"
#include "ui/notebook.h"

#include <functional>

namespace {

using namespace quillbox::options;

const QStringList DefaultTabNames{
    QStringLiteral("Accounts"), QStringLiteral("Phone #s"), QStringLiteral("Passwords"),
    QStringLiteral("Address"),  QStringLiteral("Dates"),    QStringLiteral("To Do"),
    QStringLiteral("Email"),    QStringLiteral("Notes"),    QStringLiteral("Misc."),
};

// The lines of a fresh settings file. The reserved line is left empty.
QStringList defaultSettings()
{
    return {QString::fromUtf8(quillbox::build::DefaultPassword), QString(), QStringLiteral("Times New Roman"),
            QStringLiteral("10")};
}

} // namespace

namespace quillbox::options {

void setTabCaptions(TForm1& window, const QStringList& names)
{
    for (int i = 0; i < TextPageCount; ++i)
        window.TabbedNotebook1->setPageCaption(TForm1::FirstTextPage + i, names.value(i));
}

void loadTabNames(TForm1& w)
{
    if (quillbox::store::fileExists(TabNameFile)) {
        w.ReadDataFile(TabNameFile);
        w.Encrypt(quillbox::store::Decipher);
        setTabCaptions(w, w.TempMemoText());
    } else {
        w.TabsMemo->setLines(DefaultTabNames);
        setTabCaptions(w, w.TabsMemo->lines());
        w.WriteLinesToFile(*w.TabsMemo, TabNameFile);
    }
}

QStringList withSettingsLine(QStringList lines, SettingsLine line, const QString& text)
{
    while (lines.size() <= line)
        lines.append(QString());
    lines[line] = text;
    return lines;
}

} // namespace quillbox::options

void TForm1::CheckOptions()
{
    // Each step runs on its own, so that a file that cannot be read does not keep the rest from
    // being applied: what could not be read keeps its default, every failure is reported at the
    // end, and a file that failed is never replaced.
    QStringList failures;
    const auto attempt = [&](const std::function<void()>& step, const std::function<void()>& fallback) {
        try {
            step();
        } catch (const std::exception& failure) {
            fallback();
            failures.append(QString::fromUtf8(failure.what()));
        }
    };

    // Protected tab names are read once the logon has opened the key.
    attempt(
        [&] {
            if (Protection->isProtected())
                setTabCaptions(*this, DefaultTabNames);
            else
                loadTabNames(*this);
        },
        [&] { setTabCaptions(*this, DefaultTabNames); });

    LogonPasswordKnown = false;
    attempt(
        [&] {
            if (quillbox::store::fileExists(SettingsFile)) {
                ReadDataFile(SettingsFile);
                Encrypt(quillbox::store::Decipher);
                CopyLinesFromTempMemo(*SecretMemo);
            } else {
                SecretMemo->setLines(defaultSettings());
                WriteLinesToFile(*SecretMemo, SettingsFile);
            }
            LogonPassword = ui::cutToBytes(SecretMemo->line(PasswordLine), MaxPasswordBytes);
            LogonPasswordKnown = true;
        },
        [&] { SecretMemo->setLines(defaultSettings()); });

    const QString faceName = ui::cutToBytes(SecretMemo->line(FontNameLine), MaxFontFaceBytes);
    for (ui::Memo* TForm1::*memo : FontMemos) {
        if (!faceName.isEmpty()) {
            QFont font = (this->*memo)->font();
            font.setFamily(faceName);
            (this->*memo)->setFont(font);
        }
    }
    attempt(
        [&] {
            const int size = ui::StrToInt(ui::cutToBytes(SecretMemo->line(FontSizeLine), FontSizeChars));
            setPageFontSize(size);
        },
        [&] { setPageFontSize(DefaultFontSize); });

    // In a protected directory the key file proves the password, not the settings file.
    if (!LogonPasswordKnown && !Protection->isProtected())
        failures.append(noPasswordReason());
    if (!failures.isEmpty())
        throw ui::Error(failures.join(QStringLiteral(".\n")));
}

void TForm1::setPageFontSize(int points)
{
    // Qt has no font of zero or fewer points; such a size leaves the memos as they are.
    if (points <= 0)
        return;
    for (ui::Memo* TForm1::*memo : FontMemos) {
        QFont font = (this->*memo)->font();
        font.setPointSize(points);
        (this->*memo)->setFont(font);
    }
}

#include "app/main_window.h"

#include "build_settings.h"
#include "options/settings_files.h"
#include "store/data_file.h"
#include "store/file_io.h"
#include "ui/conversions.h"
#include "ui/error.h"
#include "ui/memo.h"
#include "ui/notebook.h"

#include <array>
#include <functional>

namespace {

using namespace quillbox::options;

const std::array<QString, 9> DefaultTabNames{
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

QString cutToBytes(const QString& text, std::size_t maxBytes)
{
    const std::string bytes = text.toStdString();
    const std::string_view kept = quillbox::store::utf8Prefix(bytes, maxBytes);
    return QString::fromUtf8(kept.data(), static_cast<qsizetype>(kept.size()));
}

} // namespace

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
    const auto setCaptions = [this](const std::function<QString(int)>& name) {
        for (int i = 0; i < TextPageCount; ++i)
            TabbedNotebook1->setPageCaption(FirstTextPage + i, name(i));
    };

    attempt(
        [&] {
            if (quillbox::store::fileExists(TabNameFile)) {
                ReadDataFile(TabNameFile);
                Encrypt(quillbox::store::Decipher);
                CopyLinesFromTempMemo(*TempMemo); // the text of the deciphered lines
                setCaptions([this](int i) { return TempMemo->line(i); });
            } else {
                TabsMemo->setLines(QStringList(DefaultTabNames.begin(), DefaultTabNames.end()));
                setCaptions([this](int i) { return TabsMemo->line(i); });
                WriteLinesToFile(*TabsMemo, TabNameFile);
            }
        },
        [&] { setCaptions([](int i) { return DefaultTabNames[i]; }); });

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
            LogonPassword = cutToBytes(SecretMemo->line(PasswordLine), MaxPasswordBytes);
            LogonPasswordKnown = true;
        },
        [&] { SecretMemo->setLines(defaultSettings()); });

    const QString faceName = cutToBytes(SecretMemo->line(FontNameLine), MaxFontFaceBytes);
    for (ui::Memo* TForm1::*memo : FontMemos) {
        if (!faceName.isEmpty()) {
            QFont font = (this->*memo)->font();
            font.setFamily(faceName);
            (this->*memo)->setFont(font);
        }
    }
    attempt(
        [&] {
            const int size = ui::StrToInt(cutToBytes(SecretMemo->line(FontSizeLine), FontSizeChars));
            setPageFontSize(size);
        },
        [&] { setPageFontSize(DefaultFontSize); });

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

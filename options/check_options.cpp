#include "app/main_window.h"

#include "app/page_table.h"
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

namespace {

using namespace quillbox::options;

// The captions of a fresh tab-name file.
QStringList defaultTabNames()
{
    QStringList names;
    for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
        names.append(QString::fromUtf8(quillbox::app::PageTable[page].text.defaultTabName));
    return names;
}

// The lines of a fresh settings file. The reserved line is left empty.
QStringList defaultSettings()
{
    return {QString::fromUtf8(quillbox::build::DefaultPassword), QString(), QStringLiteral("Times New Roman"),
            QStringLiteral("10")};
}

// The tab names. Protected tab names are read once the logon has opened the key.
void loadTabNamesAtStart(TForm1& window)
{
    if (window.Protection->isProtected())
        setTabCaptions(window, defaultTabNames());
    else
        loadTabNames(window);
}

void useDefaultTabNames(TForm1& window)
{
    setTabCaptions(window, defaultTabNames());
}

// The settings: read from their file, or written there from the defaults when there is none.
// The logon password is known only once they are in place.
void loadSettings(TForm1& window)
{
    window.LogonPasswordKnown = false;
    if (quillbox::store::fileExists(SettingsFile)) {
        window.SecretMemo->setLines(window.ReadTextLines(SettingsFile));
    } else {
        window.SecretMemo->setLines(defaultSettings());
        window.WriteTextLines(window.SecretMemo->lines(), SettingsFile);
    }
    window.LogonPassword = ui::cutToBytes(window.SecretMemo->line(PasswordLine), MaxPasswordBytes);
    window.LogonPasswordKnown = true;
}

void useDefaultSettings(TForm1& window)
{
    window.SecretMemo->setLines(defaultSettings());
}

// The page font of the settings: its face, when one is named, then its size.
void loadPageFont(TForm1& window)
{
    const QString faceName = ui::cutToBytes(window.SecretMemo->line(FontNameLine), MaxFontFaceBytes);
    if (!faceName.isEmpty()) {
        for (ui::Memo* memo : fontMemos(window)) {
            QFont font = memo->font();
            font.setFamily(faceName);
            memo->setFont(font);
        }
    }
    window.setPageFontSize(ui::StrToInt(ui::cutToBytes(window.SecretMemo->line(FontSizeLine), FontSizeChars)));
}

void useDefaultFontSize(TForm1& window)
{
    window.setPageFontSize(DefaultFontSize);
}

// A step of loading the options at start-up, and what stands in for it when it fails.
struct LoadStep
{
    void (*load)(TForm1&);
    void (*useDefault)(TForm1&);
};

// In this order: the settings hold the page font.
constexpr LoadStep LoadSteps[]{
    {loadTabNamesAtStart, useDefaultTabNames},
    {loadSettings, useDefaultSettings},
    {loadPageFont, useDefaultFontSize},
};

} // namespace

namespace quillbox::options {

void setTabCaptions(TForm1& window, const QStringList& names)
{
    for (int i = 0; i < quillbox::app::TextPageCount; ++i)
        window.TabbedNotebook1->setPageCaption(TForm1::FirstTextPage + i, names.value(i));
}

void loadTabNames(TForm1& w)
{
    if (quillbox::store::fileExists(TabNameFile)) {
        setTabCaptions(w, w.ReadTextLines(TabNameFile));
    } else {
        w.TabsMemo->setLines(defaultTabNames());
        setTabCaptions(w, w.TabsMemo->lines());
        w.WriteTextLines(w.TabsMemo->lines(), TabNameFile);
    }
}

std::vector<ui::Memo*> fontMemos(const TForm1& window)
{
    std::vector<ui::Memo*> memos;
    for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
        memos.push_back(window.pageMemo(page));
    return memos;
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
    for (const LoadStep& step : LoadSteps) {
        try {
            step.load(*this);
        } catch (const std::exception& failure) {
            step.useDefault(*this);
            failures.append(QString::fromUtf8(failure.what()));
        }
    }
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
    for (ui::Memo* memo : fontMemos(*this)) {
        QFont font = memo->font();
        font.setPointSize(points);
        memo->setFont(font);
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "app/page_table.h"
#include "options/settings_files.h"
#include "store/data_directory.h"
#include "ui/conversions.h"
#include "ui/error.h"
#include "ui/memo.h"
#include "ui/notebook.h"

namespace {

using namespace quillbox::options;
using quillbox::store::DataDirectory;

// The tab names; protected ones are read once the logon has opened the key. A fresh tab-name
// file is written from TabsMemo, which keeps the names.
void loadTabNames(TForm1& window)
{
    if (!window.Directory->isProtected() && !quillbox::store::fileExists(DataDirectory::TabNameFile))
        window.TabsMemo->setLines(DataDirectory::defaultTabNames());
    setTabCaptions(window, window.Directory->tabNamesAtStart());
}

void useDefaultTabNames(TForm1& window)
{
    setTabCaptions(window, DataDirectory::defaultTabNames());
}

void useDefaultSettings(TForm1& window)
{
    window.SecretMemo->setLines(DataDirectory::defaultSettings());
}

// The page font of the settings: its face, when one is named, then its size.
void loadPageFont(TForm1& window)
{
    const QString faceName = ui::cutToBytes(window.SecretMemo->line(quillbox::store::FontNameLine), MaxFontFaceBytes);
    if (!faceName.isEmpty()) {
        for (ui::Memo* memo : fontMemos(window)) {
            QFont font = memo->font();
            font.setFamily(faceName);
            memo->setFont(font);
        }
    }
    window.setPageFontSize(
        ui::StrToInt(ui::cutToBytes(window.SecretMemo->line(quillbox::store::FontSizeLine), FontSizeChars)));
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
    {loadTabNames, useDefaultTabNames},
    {loadSettings, useDefaultSettings},
    {loadPageFont, useDefaultFontSize},
};

} // namespace

namespace quillbox::options {

void loadSettings(TForm1& window)
{
    window.LogonPasswordKnown = false;
    window.SecretMemo->setLines(window.Directory->loadSettings());
    window.LogonPassword = ui::cutToBytes(window.SecretMemo->line(quillbox::store::PasswordLine), MaxPasswordBytes);
    window.LogonPasswordKnown = true;
}

void setTabCaptions(TForm1& window, const QStringList& names)
{
    // A tab name is text: an "&" in it shows as itself instead of marking an access key.
    for (int i = 0; i < quillbox::app::TextPageCount; ++i)
        window.TabbedNotebook1->setPageCaption(TForm1::FirstTextPage + i,
                                               QString(names.value(i)).replace(QLatin1Char('&'), QLatin1String("&&")));
}

std::vector<ui::Memo*> fontMemos(const TForm1& window)
{
    std::vector<ui::Memo*> memos;
    for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
        memos.push_back(window.pageMemo(page));
    return memos;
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
    if (!LogonPasswordKnown && !Directory->isProtected())
        failures.append(DataDirectory::noPasswordReason());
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

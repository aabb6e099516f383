#include "app/main_window.h"

#include "app/page_table.h"
#include "options/option_modes.h"
#include "options/protection_page.h"
#include "options/settings_files.h"
#include "store/data_directory.h"
#include "ui/busy_cursor.h"
#include "ui/button.h"
#include "ui/dialogs.h"
#include "ui/dispatcher.h"
#include "ui/edit.h"
#include "ui/error.h"
#include "ui/font_dialog.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "ui/placement.h"

#include <QLabel>

#include <array>

namespace {

using namespace quillbox::options;
using quillbox::store::DataDirectory;

// The page's layout in each mode, indexed by OptionMode: the directions label, the places of
// Save and Cancel, and the option button that opens the mode and takes the focus back when the
// mode closes.
struct ModeLayout
{
    QRect label;
    const char* directions;
    QPoint save, cancel;
    ui::Button* TForm1::*option;
};
const std::array<ModeLayout, 4> ModeLayouts{{
    {{24, 24, 121, 65}, "Click on the button for the option you want to change.", {}, {}, nullptr},
    {{179, 34, 90, 65},
     "Type in your new password, then click the Save button.",
     {24, 80},
     {104, 80},
     &TForm1::NewPasswordButton},
    {{145, 24, 120, 55},
     "Edit the tabs you want to change, then click the Save button.",
     {160, 80},
     {208, 80},
     &TForm1::RenameTabsButton},
    // The words of the protection mode depend on whether the directory is protected.
    {{8, 4, 330, 88}, "", {8, 124}, {92, 124}, &TForm1::ProtectionButton},
}};

} // namespace

namespace quillbox::options {

void openMode(TForm1& w, Mode mode)
{
    w.ReturnButton->setEnabled(false);
    for (ui::Button* option : {w.NewPasswordButton, w.RenameTabsButton, w.ChangeFontButton, w.ProtectionButton})
        option->hide();
    const ModeLayout& layout = ModeLayouts[mode];
    w.Label1->setGeometry(layout.label);
    w.Label1->setText(QLatin1String(layout.directions));
    w.Label1->show();
    w.SaveButton->move(layout.save);
    w.CancelButton->move(layout.cancel);
    w.SaveButton->show();
    w.CancelButton->show();
    w.OptionMode = mode;
}

void closeMode(TForm1& w)
{
    for (QWidget* parked :
         std::initializer_list<QWidget*>{w.TabsMemo, w.PasswordEdit, w.ProtectionEdit, w.SaveButton, w.CancelButton})
        parked->hide();
    // A password typed to protect the files does not stay behind.
    w.ProtectionEdit->clear();
    w.SaveButton->setText(SaveCaption);
    w.SaveButton->resize(SaveSize);
    for (ui::Button* option : {w.NewPasswordButton, w.RenameTabsButton, w.ChangeFontButton, w.ProtectionButton})
        option->show();
    w.RestoreGenDirs();
    w.ReturnButton->setEnabled(true);
    if (ui::Button* TForm1::*option = ModeLayouts[w.OptionMode].option)
        (w.*option)->setFocus(Qt::OtherFocusReason);
}

} // namespace quillbox::options

namespace {

// The tab names of the file, or the captions on show when the file has gone since start-up.
QStringList currentTabNames(TForm1& w)
{
    if (!quillbox::store::fileExists(DataDirectory::TabNameFile)) {
        QStringList captions;
        for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
            captions.append(w.TabbedNotebook1->pageCaption(page));
        return captions;
    }
    return w.Directory->loadTabNames();
}

// Writes the settings lines, checked first, and keeps them as the settings in force.
void storeSettings(TForm1& w, const QStringList& lines)
{
    w.Directory->saveSettings(lines);
    w.SecretMemo->setLines(lines);
}

} // namespace

void TForm1::buildOptionsPage()
{
    QWidget* page = TabbedNotebook1->page(OptionsPage);
    const ModeLayout& closed = ModeLayouts[Idle];
    Label1 = ui::placeLabel(page, "Label1", QLatin1String(closed.directions), closed.label);
    Label1->setFont(ui::face(QStringLiteral("Times New Roman"), 13, true));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    NewPasswordButton = ui::placeButton(page, "NewPasswordButton", QStringLiteral("New Password"), {208, 14, 100, 26});
    RenameTabsButton = ui::placeButton(page, "RenameTabsButton", QStringLiteral("Rename Tabs"), {208, 46, 100, 26});
    ChangeFontButton = ui::placeButton(page, "ChangeFontButton", QStringLiteral("Change Font"), {208, 78, 100, 26});
    ProtectionButton = ui::placeButton(page, "ProtectionButton", QStringLiteral("Protection"), {24, 124, 89, 26});
    PasswordEdit = ui::named(new ui::Edit(page), "PasswordEdit");
    PasswordEdit->setGeometry(24, 44, 153, 22);
    PasswordEdit->setPasswordMask();
    ProtectionEdit = ui::named(new ui::Edit(page), "ProtectionEdit");
    ProtectionEdit->setGeometry(8, 96, 153, 22);
    ProtectionEdit->setPasswordMask();
    SaveButton = ui::placeButton(page, "SaveButton", QStringLiteral("Save"), {24, 80, 49, 25});
    CancelButton = ui::placeButton(page, "CancelButton", QStringLiteral("Cancel"), {104, 80, 49, 25});
    quillbox::app::placeReturnButton(*this, OptionsPage, {208, 124, 100, 26});

    // Shown only while the tab names are edited, in front of the Options page.
    TabsMemo = ui::placeMemo(this, "TabsMemo", {10, 100, 129, 116});
    TabsMemo->setFont(ui::face(QStringLiteral("Times New Roman"), 13));
    TabsMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    TabsMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A tab name holds no tab: the Tab key leaves the list, as in every other list of names.
    TabsMemo->setTabChangesFocus(true);
    // Settings lines are never wrapped: a wrapped line would count as two.
    SecretMemo = ui::placeMemo(this, "SecretMemo", {10, 10, 240, 60});
    SecretMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    SecretMemo->hide();
    FontDialog1 = ui::named(new ui::FontDialog(this), "FontDialog1");

    ui::onClick(NewPasswordButton, [this] { NewPasswordButtonClick(); });
    ui::onClick(RenameTabsButton, [this] { RenameTabsButtonClick(); });
    ui::onClick(ChangeFontButton, [this] { ChangeFontButtonClick(); });
    ui::onClick(ProtectionButton, [this] { ProtectionButtonClick(); });
    ui::onClick(SaveButton, [this] { SaveButtonClick(); });
    ui::onClick(CancelButton, [this] { CancelButtonClick(); });
}

void TForm1::RestoreGenDirs()
{
    Label1->setGeometry(ModeLayouts[Idle].label);
    Label1->setText(QLatin1String(ModeLayouts[Idle].directions));
    Label1->show();
}

void TForm1::NewPasswordButtonClick()
{
    openMode(*this, NewPassword);
    PasswordEdit->move(24, 44);
    PasswordEdit->show();
    PasswordEdit->setFocus(Qt::OtherFocusReason);
}

void TForm1::RenameTabsButtonClick()
{
    // Read before anything changes, so that a file that cannot be read leaves no mode open.
    const QStringList names = currentTabNames(*this);
    quillbox::options::setTabCaptions(*this, names);
    TabsMemo->setLines(names);
    openMode(*this, RenameTabs);
    TabsMemo->move(10, 100);
    TabsMemo->show();
    TabsMemo->raise();
    TabsMemo->setFocus(Qt::OtherFocusReason);
}

void TForm1::ChangeFontButtonClick()
{
    FontDialog1->setFont(AccountsMemo->font());
    if (!FontDialog1->execute())
        return;
    // The whole font shows at once; only its face and size are stored.
    const QFont chosen = FontDialog1->font();
    for (ui::Memo* memo : fontMemos(*this))
        memo->setFont(chosen);
    using namespace quillbox::store;
    QStringList lines = withSettingsLine(SecretMemo->lines(), FontNameLine, chosen.family());
    lines = withSettingsLine(lines, FontSizeLine, QString::number(chosen.pointSize()));
    storeSettings(*this, lines);
}

void TForm1::SaveButtonClick()
{
    if (OptionMode == NewPassword) {
        // The limits count bytes of UTF-8, so that the password reads back whole at the next start.
        const QString password = PasswordEdit->text();
        const auto bytes = static_cast<std::size_t>(password.toUtf8().size());
        if (bytes > MaxPasswordBytes || bytes < MinPasswordBytes) {
            ui::dialogs().message(
                QStringLiteral("Password must be at least 3 characters long and no more than 10 characters"));
            return;
        }
        if (Directory->unlocked()) {
            // The key file proves the password: the data key is wrapped anew, nothing else changes.
            const ui::BusyCursor busy;
            const auto check = Directory->protection().changePassword(password.toStdString());
            if (!check.ok())
                throw ui::Error(QString::fromStdString(check.message()));
        } else {
            storeSettings(
                *this, quillbox::store::withSettingsLine(SecretMemo->lines(), quillbox::store::PasswordLine, password));
        }
        ui::dialogs().message(QStringLiteral("New password will go into effect the next time you start Quillbox."));
        closeMode(*this);
    } else if (OptionMode == RenameTabs) {
        quillbox::options::setTabCaptions(*this, Directory->saveTabNames(TabsMemo->lines()));
        closeMode(*this);
    } else if (OptionMode == ProtectionMode) {
        if (saveProtection(*this))
            closeMode(*this);
    }
}

void TForm1::CancelButtonClick()
{
    closeMode(*this);
}

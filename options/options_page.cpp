// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "app/page_table.h"
#include "options/option_modes.h"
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
#include <utility>
#include <vector>

namespace {

using namespace quillbox::options;
using quillbox::store::DataDirectory;

// A password box of a form and its place on the page.
struct BoxPlace
{
    ui::Edit* TForm1::*box;
    QPoint at;
};

// The page's layout in each form, indexed by OptionForm: the mode it belongs to, the directions
// label, Save's caption and place and the place of Cancel, the password boxes in the order of the
// Tab key, the option button that opens the mode and takes the focus back when it closes, and
// what Save does.
struct FormLayout
{
    Mode mode;
    QRect label;
    const char* directions;
    const char* action;
    QRect save;
    QPoint cancel;
    std::array<BoxPlace, 3> boxes;
    ui::Button* TForm1::*option;
    Saved (*saveForm)(TForm1&);
};
const std::array<FormLayout, 7> Forms{{
    {Idle,
     {24, 24, 121, 65},
     "Click on the button for the option you want to change.",
     "",
     {},
     {},
     {},
     nullptr,
     nullptr},
    {NewPassword,
     {179, 34, 156, 84},
     "Type in your new password, then click the Save button.",
     "Save",
     {24, 80, 49, 25},
     {104, 80},
     {{{&TForm1::PasswordEdit, {24, 44}}}},
     &TForm1::NewPasswordButton,
     savePlainPassword},
    {NewPassword,
     {8, 4, 330, 58},
     "Type your current password in the top box, then the new one in both boxes below: 8 bytes or more. It takes "
     "effect at once.",
     "Save",
     {8, 124, 75, 25},
     {92, 124},
     {{{&TForm1::CurrentPasswordEdit, {8, 64}},
       {&TForm1::PasswordEdit, {8, 94}},
       {&TForm1::PasswordConfirmEdit, {169, 94}}}},
     &TForm1::NewPasswordButton,
     changeProtectedPassword},
    {RenameTabs,
     {145, 24, 190, 55},
     "Edit the tabs you want to change, then click the Save button.",
     "Save",
     {160, 80, 48, 25}, // ends where Cancel begins
     {208, 80},
     {},
     &TForm1::RenameTabsButton,
     saveTabNames},
    {ProtectionMode,
     {8, 4, 330, 88},
     "Protection encrypts the pages and tab names with a new password, typed in both boxes: 8 bytes or more. Your "
     "old one will not do: the settings file kept it in a cipher anyone can undo, and old copies of that file give "
     "it away.",
     "Protect",
     {8, 124, 75, 25},
     {92, 124},
     {{{&TForm1::ProtectionEdit, {8, 96}}, {&TForm1::ProtectionConfirmEdit, {169, 96}}}},
     &TForm1::ProtectionButton,
     protect},
    {ProtectionMode,
     {8, 4, 330, 88},
     "The pages and tab names are protected. Unprotect stores them in the ordinary format again, which keeps only "
     "casual eyes off them, and your password in the settings file, which keeps 10 bytes at most.",
     "Unprotect",
     {8, 124, 75, 25},
     {92, 124},
     {{{&TForm1::CurrentPasswordEdit, {8, 96}}}},
     &TForm1::ProtectionButton,
     unprotect},
    {ProtectionMode,
     {8, 4, 330, 88},
     "Protecting the pages did not finish: some are still in the ordinary format. Click Finish to protect them too.",
     "Finish",
     {8, 124, 75, 25},
     {92, 124},
     {},
     &TForm1::ProtectionButton,
     finishProtect},
}};

// The size of the directions' face, made smaller where a face the system puts in its place needs
// more room than a form's directions have.
constexpr int DirectionsPixels = 13;

// The password boxes in the order of the Tab key.
constexpr std::array<std::pair<ui::Edit * TForm1::*, const char*>, 5> PasswordBoxes{{
    {&TForm1::CurrentPasswordEdit, "CurrentPasswordEdit"},
    {&TForm1::PasswordEdit, "PasswordEdit"},
    {&TForm1::PasswordConfirmEdit, "PasswordConfirmEdit"},
    {&TForm1::ProtectionEdit, "ProtectionEdit"},
    {&TForm1::ProtectionConfirmEdit, "ProtectionConfirmEdit"},
}};

// The boxes a form shows.
std::vector<ui::Edit*> formBoxes(const TForm1& w, Form form)
{
    std::vector<ui::Edit*> boxes;
    for (const BoxPlace& place : Forms[form].boxes)
        if (place.box)
            boxes.push_back(w.*place.box);
    return boxes;
}

} // namespace

namespace quillbox::options {

void openForm(TForm1& w, Form form)
{
    w.ReturnButton->setEnabled(false);
    for (ui::Button* option : {w.NewPasswordButton, w.RenameTabsButton, w.ChangeFontButton, w.ProtectionButton})
        option->hide();
    const FormLayout& layout = Forms[form];
    w.Label1->setGeometry(layout.label);
    w.Label1->setText(QLatin1String(layout.directions));
    ui::fitText(w.Label1, DirectionsPixels);
    w.Label1->show();
    w.SaveButton->setText(QLatin1String(layout.action));
    w.SaveButton->setGeometry(layout.save);
    // Enter in a password box does what Save does; in the tab names' list it starts a new line.
    const std::vector<ui::Edit*> boxes = formBoxes(w, form);
    w.SaveButton->setDefault(!boxes.empty());
    w.SaveButton->setToolTip(boxes.empty() ? QString() : QStringLiteral("%1 (Enter)").arg(w.SaveButton->text()));
    w.CancelButton->move(layout.cancel);
    w.SaveButton->show();
    w.CancelButton->show();
    for (const BoxPlace& place : layout.boxes) {
        if (!place.box)
            continue;
        (w.*place.box)->move(place.at);
        (w.*place.box)->show();
    }
    QWidget* first = boxes.empty() ? static_cast<QWidget*>(w.SaveButton) : boxes.front();
    first->setFocus(Qt::OtherFocusReason);
    w.OptionMode = layout.mode;
    w.OptionForm = form;
}

void closeMode(TForm1& w)
{
    w.TabsMemo->hide();
    for (const auto& [box, name] : PasswordBoxes)
        (w.*box)->hide();
    w.SaveButton->hide();
    w.CancelButton->hide();
    // What was typed into a form does not stay behind it.
    forgetTypedPasswords(w);
    for (ui::Button* option : {w.NewPasswordButton, w.RenameTabsButton, w.ChangeFontButton, w.ProtectionButton})
        option->show();
    w.RestoreGenDirs();
    w.ReturnButton->setEnabled(true);
    if (ui::Button* TForm1::*option = Forms[w.OptionForm].option)
        (w.*option)->setFocus(Qt::OtherFocusReason);
}

void forgetTypedPasswords(TForm1& w)
{
    // setText, not clear(): clear() keeps the removed text in the undo history.
    for (const auto& [box, name] : PasswordBoxes)
        (w.*box)->setText(QString());
}

Saved refusePassword(TForm1& w, const QString& message)
{
    ui::dialogs().message(message);
    const std::vector<ui::Edit*> boxes = formBoxes(w, static_cast<Form>(w.OptionForm));
    for (ui::Edit* box : boxes)
        box->setText(QString());
    if (!boxes.empty())
        boxes.front()->setFocus(Qt::OtherFocusReason);
    return {};
}

} // namespace quillbox::options

namespace {

// The tab names of the file, or the captions on show when the file has gone since start-up.
QStringList currentTabNames(TForm1& w)
{
    if (!quillbox::store::fileExists(DataDirectory::TabNameFile)) {
        QStringList captions;
        for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
            captions.append(w.TabbedNotebook1->pageName(page));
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

namespace quillbox::options {

Saved savePlainPassword(TForm1& w)
{
    // The limits count bytes of UTF-8, so that the password reads back whole at the next start.
    const QString password = w.PasswordEdit->text();
    const auto bytes = static_cast<std::size_t>(password.toUtf8().size());
    if (bytes > MaxPasswordBytes || bytes < MinPasswordBytes) {
        ui::dialogs().message(
            QStringLiteral("Password must be at least 3 characters long and no more than 10 characters"));
        return {};
    }
    storeSettings(w, quillbox::store::withSettingsLine(w.SecretMemo->lines(), quillbox::store::PasswordLine, password));
    ui::dialogs().message(QStringLiteral("New password will go into effect the next time you start Quillbox."));
    return {true, {}};
}

Saved saveTabNames(TForm1& w)
{
    setTabCaptions(w, w.Directory->saveTabNames(w.TabsMemo->lines()));
    return {true, {}};
}

} // namespace quillbox::options

void TForm1::buildOptionsPage()
{
    QWidget* page = TabbedNotebook1->page(OptionsPage);
    const FormLayout& closed = Forms[GeneralDirections];
    Label1 = ui::placeLabel(page, "Label1", QLatin1String(closed.directions), closed.label);
    Label1->setFont(ui::face(QStringLiteral("Times New Roman"), DirectionsPixels, true));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    NewPasswordButton = ui::placeButton(page, "NewPasswordButton", QStringLiteral("New Password"), {208, 14, 100, 26});
    RenameTabsButton = ui::placeButton(page, "RenameTabsButton", QStringLiteral("Rename Tabs"), {208, 46, 100, 26});
    ChangeFontButton = ui::placeButton(page, "ChangeFontButton", QStringLiteral("Change Font"), {208, 78, 100, 26});
    ProtectionButton = ui::placeButton(page, "ProtectionButton", QStringLiteral("Protection"), {24, 124, 89, 26});
    // Parked until a form shows them, each at its place there.
    for (const auto& [box, name] : PasswordBoxes) {
        this->*box = ui::named(new ui::Edit(page), name);
        (this->*box)->resize(153, 22);
        (this->*box)->setPasswordMask();
        (this->*box)->hide();
    }
    SaveButton = ui::placeButton(page, "SaveButton", QStringLiteral("Save"), {24, 80, 49, 25});
    SaveButton->makeDefault(page);
    CancelButton = ui::placeButton(page, "CancelButton", QStringLiteral("Cancel"), {104, 80, 49, 25});
    // Escape closes every form, wherever the focus is on the page or in the tab names' list.
    CancelButton->bindKey(QKeySequence(Qt::Key_Escape), QStringLiteral("Leave this form, changing nothing"));
    quillbox::app::placeReturnButton(*this, OptionsPage, {208, 124, 100, 26});

    // Shown only while the tab names are edited, in front of the Options page.
    TabsMemo = ui::placeMemo(this, "TabsMemo", {10, 100, 129, 116});
    TabsMemo->setFont(ui::face(QStringLiteral("Times New Roman"), 13));
    TabsMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    TabsMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A tab name holds no tab: the Tab key leaves the list, as in every other list of names.
    TabsMemo->setTabChangesFocus(true);
    // Outside the page, the list still takes its turn for the Tab key among the page's controls:
    // after the password boxes, which no form shows with it, and before Save.
    QWidget::setTabOrder(this->*PasswordBoxes.back().first, TabsMemo);
    QWidget::setTabOrder(TabsMemo, SaveButton);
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
    Label1->setGeometry(Forms[GeneralDirections].label);
    Label1->setText(QLatin1String(Forms[GeneralDirections].directions));
    ui::fitText(Label1, DirectionsPixels);
    Label1->show();
}

void TForm1::NewPasswordButtonClick()
{
    // A protected directory's password opens the key file, so changing it asks for the current one.
    openForm(*this, Directory->isProtected() ? ProtectedNewPassword : PlainNewPassword);
}

void TForm1::RenameTabsButtonClick()
{
    // Read before anything changes, so that a file that cannot be read leaves no mode open.
    const QStringList names = currentTabNames(*this);
    quillbox::options::setTabCaptions(*this, names);
    TabsMemo->setLines(names);
    openForm(*this, TabNames);
    TabsMemo->move(10, 100);
    TabsMemo->show();
    TabsMemo->raise();
    TabsMemo->setFocus(Qt::OtherFocusReason);
}

void TForm1::ChangeFontButtonClick()
{
    // The dialog opens on the face the memos show, which for a substitute face is not the one the
    // settings name; confirming that same font keeps the settings' name and the memos as they are.
    const QFont shown = ui::resolvedFont(AccountsMemo->font());
    FontDialog1->setFont(shown);
    if (!FontDialog1->execute() || ui::resolvedFont(FontDialog1->font()) == shown)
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
    const auto saveForm = Forms[OptionForm].saveForm;
    if (!saveForm)
        return;
    const Saved saved = saveForm(*this);
    if (!saved.done)
        return;
    closeMode(*this);
    // The step is done and the mode closed; what it could not convert is left to the user.
    if (!saved.blocked.isEmpty())
        throw ui::Error(saved.blocked.join(QStringLiteral(".\n")));
}

void TForm1::CancelButtonClick()
{
    closeMode(*this);
}

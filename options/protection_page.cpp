#include "app/main_window.h"

#include "options/option_modes.h"
#include "options/protection_page.h"
#include "options/settings_files.h"
#include "store/data_directory.h"
#include "ui/busy_cursor.h"
#include "ui/button.h"
#include "ui/conversions.h"
#include "ui/dialogs.h"
#include "ui/dispatcher.h"
#include "ui/edit.h"
#include "ui/error.h"
#include "ui/memo.h"
#include "ui/notebook.h"

#include <QLabel>

#include <string>

namespace {

using namespace quillbox::options;
using quillbox::store::FileFormat;
using quillbox::store::PasswordLine;

const QString ProtectCaption = QStringLiteral("Protect");
const QString UnprotectCaption = QStringLiteral("Unprotect");
constexpr QSize ProtectionActionSize{75, 25};

const QString ProtectWords = QStringLiteral(
    "Protection encrypts the pages and tab names with a key made from your password. Nobody can recover a "
    "forgotten password, and Quillbox builds without protection cannot read the files. Type your password, then "
    "click Protect.");
const QString UnprotectWords = QStringLiteral(
    "The pages and tab names are protected. Unprotect stores them in the ordinary format again, which keeps only "
    "casual eyes off them. Type your password, then click Unprotect.");
const QString RestartFirst =
    QStringLiteral("A new password was chosen since Quillbox started. Start Quillbox again, then try once more");
const QString InvalidPassword = QStringLiteral("Invalid Password");

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// A wrong password is answered as at the logon, and the box is emptied for another try.
bool refuse(TForm1& w, const QString& message)
{
    ui::dialogs().message(message);
    w.ProtectionEdit->clear();
    w.ProtectionEdit->setFocus(Qt::OtherFocusReason);
    return false;
}

// Writes the settings lines with the password line replaced, through the save check; the
// settings file is never protected.
void writePasswordLine(TForm1& w, const QString& password)
{
    const QStringList lines = quillbox::store::withSettingsLine(w.SecretMemo->lines(), PasswordLine, password);
    w.Directory->saveSettings(lines);
    w.SecretMemo->setLines(lines);
}

// Key file first, then every page file and the tab-name file, then the password line is emptied,
// because the key file now proves the password.
bool protect(TForm1& w, const QString& typed)
{
    auto& protection = w.Directory->protection();
    if (!protection.isProtected()) {
        if (!w.LogonPasswordKnown || typed != w.LogonPassword)
            return refuse(w, InvalidPassword);
        if (ui::cutToBytes(w.SecretMemo->line(PasswordLine), MaxPasswordBytes) != w.LogonPassword)
            throw ui::Error(RestartFirst);
    } else if (protection.keyFileChanged()) {
        throw ui::Error(RestartFirst);
    }
    // The settings that will be written last are checked first, so that a refusal changes nothing.
    quillbox::store::DataDirectory::storableLines(
        quillbox::store::withSettingsLine(w.SecretMemo->lines(), PasswordLine, {}),
        quillbox::store::DataDirectory::SettingsFile);
    const auto check = protection.createKey(utf8(typed));
    if (check.problem == quillbox::store::ProtectionCheck::Problem::WrongPassword)
        return refuse(w, InvalidPassword);
    if (!check.ok())
        throw ui::Error(QString::fromStdString(check.message()));
    protection.convertFiles(FileFormat::Protected);
    writePasswordLine(w, {});
    // Logons go through the key file now; the password is kept nowhere else.
    w.LogonPassword.clear();
    ui::dialogs().message(QStringLiteral("The pages and tab names are protected."));
    return true;
}

// Every file back to the ordinary format, then the password line written again, then the key
// file removed.
bool unprotect(TForm1& w, const QString& typed)
{
    auto& protection = w.Directory->protection();
    if (protection.keyFileChanged())
        throw ui::Error(RestartFirst);
    const std::string refused = protection.unlock(utf8(typed));
    if (!refused.empty())
        return refuse(w, QString::fromStdString(refused));
    protection.convertFiles(FileFormat::Plain);
    writePasswordLine(w, typed);
    protection.removeKey();
    w.LogonPassword = typed;
    w.LogonPasswordKnown = true;
    ui::dialogs().message(QStringLiteral("The pages and tab names are no longer protected."));
    return true;
}

} // namespace

namespace quillbox::options {

bool saveProtection(TForm1& w)
{
    const QString typed = w.ProtectionEdit->text();
    const ui::BusyCursor busy;
    return w.SaveButton->text() == UnprotectCaption ? unprotect(w, typed) : protect(w, typed);
}

} // namespace quillbox::options

void TForm1::ProtectionButtonClick()
{
    // Fully protected: the way back. Otherwise Protect, which also finishes a conversion that
    // stopped half-way.
    const bool unprotecting = Directory->protection().fullyProtected() && SecretMemo->line(PasswordLine).isEmpty();
    openMode(*this, ProtectionMode);
    Label1->setText(unprotecting ? UnprotectWords : ProtectWords);
    SaveButton->setText(unprotecting ? UnprotectCaption : ProtectCaption);
    SaveButton->resize(ProtectionActionSize);
    ProtectionEdit->clear();
    ProtectionEdit->show();
    ProtectionEdit->setFocus(Qt::OtherFocusReason);
}

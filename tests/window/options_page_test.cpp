// SPDX-License-Identifier: GPL-3.0-or-later
// The Options page: new password, tab names and font, each written to its settings file; and the
// parked controls that the keyboard must never reach.
#include "options/option_modes.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolTip>

#include <functional>

// Lets failed expectations show fonts by what they ask for.
inline void PrintTo(const QFont& font, std::ostream* out)
{
    *out << font.toString().toStdString();
}

namespace {

// Label1's text whenever no mode is open; expectGeneralDirections checks it together with Label1's
// exact place.
const QString GeneralDirections = "Click on the button for the option you want to change.";
// The one message a refused password length gives, for fewer than 3 or more than 10 bytes of
// UTF-8, as PasswordLengthCountsBytesOfUtf8 traces.
const QString LengthMessage = "Password must be at least 3 characters long and no more than 10 characters";
const QString NextStartMessage = "New password will go into effect the next time you start Quillbox.";
// Nine captions, one per text page, as the tab names stand before any are saved; the editor is
// expected to start from them.
const QStringList DefaultCaptions{"Accounts", "Phone #s", "Passwords", "Address", "Dates",
                                  "To Do",    "Email",    "Notes",     "Misc."};
// The settings file's lines in order: password, a reserved line, page face, page size; tests
// change single lines of it to build the bytes they expect.
const std::vector<std::string> DefaultSettings{"marmalade", "", "Times New Roman", "10"};

// A page font as the settings file names it.
struct PageFont
{
    // Face and size stay strings, written to the settings file as they are; tests parse the size
    // with std::stoi where a number is needed.
    std::string face;
    std::string size;
};

// Builds on WindowTest, whose form and dialogs every test here uses; form may be reset and started
// anew within one test.
class OptionsPage : public WindowTest
{
protected:
    // Starts, logs on and clicks the Options tab, the state most tests here begin from.
    TForm1& startOnOptions()
    {
        TForm1& w = startAndLogOn();
        clickTab(TForm1::OptionsPage);
        return w;
    }

    // A settings file with the page font, and the window started anew on the Options page over
    // it; the settings file's bytes.
    QByteArray restartWithPageFont(const PageFont& page)
    {
        const QByteArray settings = dataFile({"marmalade", "", page.face, page.size});
        writeFile("qbxh.dat", settings);
        restartOnOptions();
        return settings;
    }

    void restartOnOptions()
    {
        // The running window goes first, so the next start builds a new window over the files as
        // they now are.
        form.reset();
        startOnOptions();
    }

    // Saves a new password as the user does and says whether the mode closed.
    bool saveNewPassword(const QString& password)
    {
        form->NewPasswordButton->click();
        form->PasswordEdit->setText(password);
        form->SaveButton->click();
        // After a Save the mode's number stays 1, as it does after Cancel, so the hidden edit is
        // what tells a closed mode from an open one.
        return form->OptionMode == 1 && !form->PasswordEdit->isVisible();
    }

    // Opens Rename Tabs, puts the names into the editor and saves; whether the save was refused is
    // left to the caller's checks of dialogs.
    void saveTabNames(const QStringList& names)
    {
        form->RenameTabsButton->click();
        form->TabsMemo->setLines(names);
        form->SaveButton->click();
    }

    void expectGeneralDirections() const
    {
        const TForm1& w = *form;
        EXPECT_EQ(w.Label1->text(), GeneralDirections);
        // An exact rectangle: the modes move and resize Label1, so this also shows Cancel putting
        // it back.
        EXPECT_EQ(w.Label1->geometry(), QRect(24, 24, 121, 65));
        for (QWidget* shown :
             std::initializer_list<QWidget*>{w.NewPasswordButton, w.RenameTabsButton, w.ChangeFontButton, w.Label1})
            EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
        // Parked controls are hidden, not only moved aside, so neither the eye nor the Tab key
        // reaches them.
        for (QWidget* parked :
             std::initializer_list<QWidget*>{w.PasswordEdit, w.TabsMemo, w.SaveButton, w.CancelButton})
            EXPECT_TRUE(parked->isHidden()) << parked->objectName().toStdString();
        // Return is enabled only while no mode is open; each mode's check below expects it
        // disabled.
        EXPECT_TRUE(w.ReturnButton->isEnabled());
    }
};

TEST_F(OptionsPage, EachModeHasItsLayoutAndReturnIsDisabledWhileItIsOpen)
{
    TForm1& w = startOnOptions();
    expectGeneralDirections();

    // One row per mode: its opener, the OptionMode number it sets, its editor, where Label1 goes
    // and with what text, and where the editor, Save and Cancel sit.
    struct Mode
    {
        ui::Button* opener;
        short mode;
        QWidget* editor;
        QRect label;
        QString directions;
        QPoint editorAt, saveAt, cancelAt;
    };
    for (const Mode& m : {
             // New Password is mode 1, its edit at (24, 44) with Save and Cancel 80 pixels apart
             // on the row y 80; Rename Tabs is mode 2, its memo lower at (10, 100), below Save at
             // (160, 80) and Cancel at (208, 80), with Label1 widened to 190 pixels.
             Mode{w.NewPasswordButton,
                  1,
                  w.PasswordEdit,
                  QRect(179, 34, 156, 84),
                  "Type in your new password, then click the Save button.",
                  {24, 44},
                  {24, 80},
                  {104, 80}},
             Mode{w.RenameTabsButton,
                  2,
                  w.TabsMemo,
                  QRect(145, 24, 190, 55),
                  "Edit the tabs you want to change, then click the Save button.",
                  {10, 100},
                  {160, 80},
                  {208, 80}},
         }) {
        m.opener->click();
        EXPECT_EQ(w.OptionMode, m.mode);
        EXPECT_EQ(w.Label1->text(), m.directions);
        EXPECT_EQ(w.Label1->geometry(), m.label);
        for (QWidget* hidden :
             std::initializer_list<QWidget*>{w.NewPasswordButton, w.RenameTabsButton, w.ChangeFontButton})
            EXPECT_TRUE(hidden->isHidden());
        EXPECT_TRUE(m.editor->isVisible());
        EXPECT_EQ(m.editor->pos(), m.editorAt);
        // The editor takes the focus as the mode opens, so typing goes straight into it.
        EXPECT_EQ(QApplication::focusWidget(), m.editor);
        EXPECT_EQ(w.SaveButton->pos(), m.saveAt);
        EXPECT_EQ(w.CancelButton->pos(), m.cancelAt);
        EXPECT_TRUE(w.SaveButton->isVisible() && w.CancelButton->isVisible());
        EXPECT_FALSE(w.ReturnButton->isEnabled());

        // Selecting the page again shows the general directions; the mode stays open.
        clickTab(TForm1::OptionsPage);
        EXPECT_EQ(w.Label1->text(), GeneralDirections);
        EXPECT_TRUE(m.editor->isVisible());
        EXPECT_FALSE(w.ReturnButton->isEnabled());

        // Cancel must restore the whole general layout checked at the start, not only hide the
        // editor.
        w.CancelButton->click();
        expectGeneralDirections();
        EXPECT_EQ(w.OptionMode, m.mode) << "Cancel leaves the mode's number as it was";
        EXPECT_EQ(QApplication::focusWidget(), m.opener) << "the focus goes back to the option's button";
    }
    EXPECT_EQ(w.PasswordEdit->echoMode(), QLineEdit::Password) << "the new password is masked";
    // Neither opening a mode, selecting the page again nor Cancel may show a message box.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(OptionsPage, PasswordLengthCountsBytesOfUtf8)
{
    // Each case is a password and whether its UTF-8 byte count lies in 3 to 10.
    struct Case
    {
        QString password;
        bool accepted;
    };
    // The character é is two bytes in UTF-8: five of them make 10 bytes and are accepted, six make
    // 12 and are refused, though six characters would pass a count of characters.
    const QString e = QString(QChar(0x00e9));
    for (const Case& c : {Case{"ab", false}, Case{"abc", true}, Case{"abcdefghij", true}, Case{"abcdefghijk", false},
                          Case{e.repeated(5), true}, Case{e.repeated(6), false}}) {
        // A fresh window per case; each branch resets form before the next case starts.
        startOnOptions();
        dialogs.messages.clear();
        // The settings file as it stands, to show that a refused password writes nothing.
        const QByteArray before = fileBytes("qbxh.dat");
        const bool closed = saveNewPassword(c.password);
        if (!c.accepted) {
            EXPECT_EQ(dialogs.messages, std::vector<QString>{LengthMessage}) << c.password.toStdString();
            EXPECT_FALSE(closed) << c.password.toStdString();
            EXPECT_TRUE(form->PasswordEdit->isVisible()) << "the mode stays open for another try";
            EXPECT_EQ(form->PasswordEdit->text(), c.password);
            EXPECT_FALSE(form->ReturnButton->isEnabled());
            EXPECT_EQ(fileBytes("qbxh.dat"), before);
            // A refused case leaves the file untouched, so unlike an accepted one it has nothing
            // to remove before the next case.
            form.reset();
            continue;
        }
        EXPECT_EQ(dialogs.messages, std::vector<QString>{NextStartMessage}) << c.password.toStdString();
        EXPECT_TRUE(closed) << c.password.toStdString();
        expectGeneralDirections();
        std::vector<std::string> stored = DefaultSettings;
        stored[0] = c.password.toStdString();
        EXPECT_EQ(fileBytes("qbxh.dat"), dataFile(stored)) << c.password.toStdString();

        // The next start admits the new password, whole.
        form.reset();
        // A new start over the written file; logging on with the whole password, such as all ten
        // bytes of five é, must reach the notebook.
        start();
        logOn(c.password);
        EXPECT_TRUE(form->TabbedNotebook1->isVisible()) << c.password.toStdString();
        form.reset();
        QFile::remove(path("qbxh.dat"));
    }
}

TEST_F(OptionsPage, NewPasswordTakesEffectAtTheNextStart)
{
    TForm1& w = startOnOptions();
    // parsnip is seven bytes, inside the 3 to 10 allowed, so the save closes the mode.
    ASSERT_TRUE(saveNewPassword("parsnip"));
    // Return leaves the pages; the logons below happen in the same run, before any restart.
    w.ReturnButton->click();
    logOn("parsnip");
    EXPECT_FALSE(w.TabbedNotebook1->isEnabled()) << "the new password does not work in this run";
    EXPECT_EQ(dialogs.messages.back(), "Invalid Password");
    logOn("marmalade");
    EXPECT_TRUE(w.TabbedNotebook1->isEnabled()) << "the old one still does";
    EXPECT_FALSE(w.Panel1->isVisible());

    // A restart reads the saved file, so the two passwords change roles.
    form.reset();
    TForm1& next = start();
    logOn("marmalade");
    EXPECT_TRUE(next.Panel1->isVisible()) << "after a restart the old password is refused";
    logOn("parsnip");
    EXPECT_FALSE(next.Panel1->isVisible());
}

TEST_F(OptionsPage, CancelEmptiesTheTypedPasswordAndWritesNothing)
{
    TForm1& w = startOnOptions();
    const QByteArray before = fileBytes("qbxh.dat");
    w.NewPasswordButton->click();
    // Typed by keys, so the edit builds an undo history that Cancel must leave empty.
    QTest::keyClicks(w.PasswordEdit, "half");
    w.CancelButton->click();
    w.NewPasswordButton->click();
    EXPECT_TRUE(w.PasswordEdit->text().isEmpty());
    // Unmasked, an edit's undo history would give back what it held.
    w.PasswordEdit->setEchoMode(QLineEdit::Normal);
    EXPECT_FALSE(w.PasswordEdit->isUndoAvailable()) << "nothing typed is kept to undo";
    EXPECT_EQ(fileBytes("qbxh.dat"), before);
}

// Every form of the page, whatever state of the directory shows it: its words show whole in
// every serif face that may stand in for the one asked for, its controls lie apart from each
// other on the page, and the Tab key goes from its first box through the others to Save and Cancel.
TEST_F(OptionsPage, EveryFormFitsThePageAndTheKeyboardGoesThroughIt)
{
    using namespace quillbox::options;
    TForm1& w = startOnOptions();
    const QRect page = w.TabbedNotebook1->page(TForm1::OptionsPage)->rect();
    // Only the serif faces installed here are tried; at least one must be, or the check would pass
    // on nothing.
    QStringList faces;
    for (const char* face : {"Liberation Serif", "DejaVu Serif", "Nimbus Roman", "Times New Roman"})
        if (QFontDatabase::hasFamily(face))
            faces.append(face);
    ASSERT_FALSE(faces.isEmpty());
    struct Shown
    {
        Form form;
        std::vector<QWidget*> tabOrder; // from the control that has the focus as the form opens
    };
    for (const Shown& shown : {
             Shown{PlainNewPassword, {w.PasswordEdit, w.SaveButton, w.CancelButton}},
             Shown{ProtectedNewPassword,
                   {w.CurrentPasswordEdit, w.PasswordEdit, w.PasswordConfirmEdit, w.SaveButton, w.CancelButton}},
             Shown{Protect, {w.ProtectionEdit, w.ProtectionConfirmEdit, w.SaveButton, w.CancelButton}},
             Shown{Unprotect, {w.CurrentPasswordEdit, w.SaveButton, w.CancelButton}},
             Shown{FinishProtect, {w.SaveButton, w.CancelButton}},
         }) {
        SCOPED_TRACE(shown.form);
        openForm(w, shown.form);
        for (const QString& face : faces) {
            QFont font = w.Label1->font();
            font.setFamily(face);
            // Wraps at Label1's width in a box 1000 pixels high, so the height the text needs is
            // measured rather than cut to the label's.
            const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, w.Label1->width(), 1000), Qt::TextWordWrap,
                                                                 w.Label1->text());
            EXPECT_LE(needed.height(), w.Label1->height()) << face.toStdString();
        }
        // Label1 and Return are on the page in every form; each form's tab stops join them, and
        // every ordered pair is checked for overlap.
        std::vector<QWidget*> controls{w.Label1, w.ReturnButton};
        controls.insert(controls.end(), shown.tabOrder.begin(), shown.tabOrder.end());
        for (QWidget* control : controls) {
            EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
            EXPECT_TRUE(page.contains(control->geometry())) << control->objectName().toStdString();
            for (QWidget* other : controls)
                EXPECT_TRUE(other == control || !other->geometry().intersects(control->geometry()))
                    << control->objectName().toStdString() << " and " << other->objectName().toStdString();
        }
        // The Save caption must leave more than 8 pixels of the button's width unused.
        EXPECT_LT(w.SaveButton->fontMetrics().horizontalAdvance(w.SaveButton->text()), w.SaveButton->width() - 8);
        // Focus is checked before each Tab press; the press after Cancel, the last stop, moves on
        // without a check.
        for (std::size_t step = 0; step < shown.tabOrder.size(); ++step) {
            EXPECT_EQ(QApplication::focusWidget(), shown.tabOrder[step]) << "step " << step;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        closeMode(w);
    }
    // None of the forms, their Tab walks or their closing may raise a message.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(OptionsPage, SavedTabNamesNameThePagesAndTheFileKeepsEveryLine)
{
    TForm1& w = startOnOptions();
    w.RenameTabsButton->click();
    EXPECT_EQ(w.TabsMemo->lines(), DefaultCaptions) << "the editor starts from the file";
    // A Tab press in the memo must move the focus on, and the unchanged lines after it show that
    // no tab character was typed.
    QTest::keyClick(w.TabsMemo, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), w.TabsMemo) << "Tab leaves the list of names";
    EXPECT_EQ(w.TabsMemo->lines(), DefaultCaptions);

    // A page left without a name could not be found again: refused, naming the empty line.
    const QByteArray before = fileBytes("qbxg.dat");
    for (const QStringList& names :
         {QStringList{"One", "Two", "Three"}, QStringList{"A", "B", "C", "D", "  ", "F", "G", "H", "I"}}) {
        dialogs.errors.clear();
        saveTabNames(names);
        // Exactly one error per refused list.
        ASSERT_EQ(dialogs.errors.size(), 1u);
        EXPECT_TRUE(dialogs.errors.front().startsWith(
            QString("Cannot save the tab names: line %1 is empty").arg(names.size() == 3 ? 4 : 5)))
            << dialogs.errors.front().toStdString();
        EXPECT_TRUE(w.TabsMemo->isVisible()) << "the names stay in the editor to be mended";
        EXPECT_EQ(fileBytes("qbxg.dat"), before);
        EXPECT_EQ(textPageCaptions(*form), DefaultCaptions);
        // Cancel closes the kept editor, so the next list starts from a fresh Rename Tabs.
        w.CancelButton->click();
    }
    dialogs.errors.clear();

    // Eleven lines with the last one empty: only the first nine name pages, yet the save is
    // accepted and the file keeps all eleven, the empty last line included.
    const QStringList eleven{"A", "B", "C", "D", "E", "F", "G", "H", "I", "spare", ""};
    saveTabNames(eleven);
    EXPECT_EQ(textPageCaptions(*form), eleven.mid(0, 9));
    EXPECT_EQ(fileBytes("qbxg.dat"), dataFile({"A", "B", "C", "D", "E", "F", "G", "H", "I", "spare", ""}));
    w.RenameTabsButton->click();
    EXPECT_EQ(w.TabsMemo->lines(), eleven) << "the editor shows every line of the file";

    // An edit that was cancelled is gone at the next visit.
    w.TabsMemo->setLines({"unsaved"});
    w.CancelButton->click();
    EXPECT_EQ(fileBytes("qbxg.dat"), dataFile({"A", "B", "C", "D", "E", "F", "G", "H", "I", "spare", ""}));
    // Reopening shows the saved eleven lines, not the cancelled edit.
    w.RenameTabsButton->click();
    EXPECT_EQ(w.TabsMemo->lines(), eleven);
    EXPECT_TRUE(dialogs.errors.empty());
}

// An "&" in a tab name is text, and a name wider than its tab is shown cut at its end with the
// whole name in its tooltip and for assistive technology.
TEST_F(OptionsPage, TabNamesShowAsTheyAreWritten)
{
    TForm1& w = startOnOptions();
    const QString longName = "Accounts of the whole family and the small business";
    // "R&D" carries the ampersand; longName is the one too wide for its tab, so it is the one
    // shown cut.
    saveTabNames({"R&D", longName, "C", "D", "E", "F", "G", "H", "I"});
    ASSERT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(w.TabbedNotebook1->pageName(TForm1::FirstTextPage), "R&D");
    EXPECT_EQ(w.TabbedNotebook1->pageName(TForm1::FirstTextPage + 1), longName);
    // Assistive technology sees each name as written, with no access key taken from the ampersand.
    QAccessibleInterface* notebook = accessible(w.TabbedNotebook1);
    EXPECT_EQ(notebook->child(TForm1::FirstTextPage)->text(QAccessible::Name), "R&D");
    EXPECT_TRUE(notebook->child(TForm1::FirstTextPage)->text(QAccessible::Accelerator).isEmpty()) << "no access key";
    EXPECT_EQ(notebook->child(TForm1::FirstTextPage + 1)->text(QAccessible::Name), longName);
    const QRect tab = w.TabbedNotebook1->tabRect(TForm1::FirstTextPage + 1);
    // A tooltip event at the tab's middle, given in notebook and screen coordinates as the mouse
    // would send it; QToolTip::text then holds what was shown.
    QHelpEvent hover(QEvent::ToolTip, tab.center(), w.TabbedNotebook1->mapToGlobal(tab.center()));
    QApplication::sendEvent(w.TabbedNotebook1, &hover);
    EXPECT_EQ(QToolTip::text(), longName);
    // Rename Tabs starts from the names as they read.
    QFile::remove(path("qbxg.dat"));
    w.RenameTabsButton->click();
    // Only the first two lines matter here: "R&D" must come back exactly as written.
    EXPECT_EQ(w.TabsMemo->lines().mid(0, 2), (QStringList{"R&D", longName}));
}

// Leaving the Options page with a mode open cancels it, as Cancel does.
TEST_F(OptionsPage, LeavingThePageCancelsAnOpenMode)
{
    TForm1& w = startOnOptions();
    const QByteArray names = fileBytes("qbxg.dat");
    // Both modes that own an editor are left the same way.
    for (ui::Button* opener : {w.RenameTabsButton, w.NewPasswordButton}) {
        SCOPED_TRACE(opener->objectName().toStdString());
        opener->click();
        ASSERT_TRUE(w.CancelButton->isVisible());
        // The Right arrow on the focused tab bar goes to the next page, which is the Calendar page
        // after Options.
        w.TabbedNotebook1->setFocus();
        QTest::keyClick(w.TabbedNotebook1, Qt::Key_Right);
        EXPECT_EQ(w.TabbedNotebook1->pageIndex(), TForm1::CalendarPage);
        EXPECT_TRUE(w.CancelButton->isHidden()) << "the mode is closed as Cancel closes it";
        EXPECT_FALSE(w.TabsMemo->isVisible()) << "nothing of the mode over the next page";
        // Back on Options, the page shows the general layout, as after Cancel.
        clickTab(TForm1::OptionsPage);
        expectGeneralDirections();
    }
    // Leaving the page never saved the names.
    EXPECT_EQ(fileBytes("qbxg.dat"), names);
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(OptionsPage, TabNamesAreTextThatReadsBackAsWritten)
{
    startOnOptions();
    // Names of two- and three-byte characters, mixed with ASCII; 日本 alone is six bytes of UTF-8.
    const QStringList names{"Büro", "日本", "Ñandú €", "D", "E", "F", "G", "H", "I"};
    saveTabNames(names);
    EXPECT_EQ(fileBytes("qbxg.dat"), dataFile({"Büro", "日本", "Ñandú €", "D", "E", "F", "G", "H", "I"}))
        << "stored as UTF-8";
    // A new window reads the names back from the file, both as tab captions and in the editor.
    restartOnOptions();
    EXPECT_EQ(textPageCaptions(*form), names);
    form->RenameTabsButton->click();
    EXPECT_EQ(form->TabsMemo->lines(), names);
}

TEST_F(OptionsPage, TabNamesThatWouldNotReadBackAreRefusedBeforeAnythingIsWritten)
{
    TForm1& w = startOnOptions();
    const QByteArray before = fileBytes("qbxg.dat");
    struct Case
    {
        QStringList names;
        QString error;
    };
    // Each refused list leaves the file, the captions and the editor's text as they were, and the
    // one error names the line at fault.
    for (const Case& c : {
             // 128 times é is 256 bytes of UTF-8, one past the 255 a line holds, though only 128
             // characters.
             Case{{"fine", QString(128, QChar(0x00e9))},
                  "Cannot save the tab names: the name on line 2 is longer than the 255 bytes a line can hold "
                  "(accented and non-Latin letters take two to four bytes each). Shorten it, then save again."},
             Case{{QString(QChar(0x05)) + "bell"},
                  "Cannot save the tab names: the name on line 1 holds a control character that cannot be stored. "
                  "Remove it, then save again."},
         }) {
        dialogs.errors.clear();
        w.RenameTabsButton->click();
        w.TabsMemo->setLines(c.names);
        w.SaveButton->click();
        EXPECT_EQ(dialogs.errors, std::vector<QString>{c.error});
        EXPECT_EQ(fileBytes("qbxg.dat"), before);
        EXPECT_EQ(textPageCaptions(*form), DefaultCaptions);
        EXPECT_TRUE(w.TabsMemo->isVisible()) << "the names stay in the editor to be mended";
        EXPECT_EQ(w.TabsMemo->lines(), c.names);
        w.CancelButton->click();
    }
}

TEST_F(OptionsPage, RenameTabsAfterTheFileHasGoneStartsFromTheCaptionsOnShow)
{
    // Two lines for the first text page, so visiting it fills the scratch list with lines that
    // differ from the tab names.
    writeFile("qbxa.dat", dataFile({"account 1", "account 2"}));
    TForm1& w = startOnOptions();
    const QStringList names{"Bank", "Phones", "C", "D", "E", "F", "G", "H", "I"};
    saveTabNames(names);
    // With qbxg.dat gone, Rename Tabs can only start from the captions the pages show.
    QFile::remove(path("qbxg.dat"));
    clickTab(TForm1::FirstTextPage); // fills the scratch list with the page's lines
    clickTab(TForm1::OptionsPage);
    w.RenameTabsButton->click();
    // The captions, not the account lines the visit left in the scratch list.
    EXPECT_EQ(w.TabsMemo->lines(), names);
    // Saving without a change writes the file anew from those captions.
    w.SaveButton->click();
    EXPECT_EQ(textPageCaptions(*form), names);
    EXPECT_EQ(fileBytes("qbxg.dat"), dataFile({"Bank", "Phones", "C", "D", "E", "F", "G", "H", "I"}));
}

TEST_F(OptionsPage, ChangeFontShowsTheWholeFontAtOnceAndStoresFaceAndSize)
{
    // A settings file with text in the reserved line and a fifth line, both of which must survive
    // the font change.
    writeFile("qbxh.dat", dataFile({"marmalade", "reserved", "Times New Roman", "10", "extra"}));
    TForm1& w = startOnOptions();
    // The resolved family, which may stand in for Times New Roman; the dialog's seed must name it,
    // not the face the file asks for.
    const QString shownFamily = QFontInfo(w.AccountsMemo->font()).family();
    QFont chosen("Courier", 14);
    chosen.setBold(true);
    chosen.setUnderline(true);
    chosen.setStrikeOut(true);
    // Bold, underline and strike-out are chosen so the test can tell what the page font keeps:
    // face, size and weight at once, only face and size after a restart.
    dialogs.nextFont = chosen;
    w.ChangeFontButton->click();
    ASSERT_EQ(dialogs.fontSeeds.size(), 1u);
    EXPECT_EQ(dialogs.fontSeeds[0].family(), shownFamily) << "the dialog starts from the page font as shown";
    EXPECT_EQ(dialogs.fontSeeds[0].pointSize(), 10);
    for (ui::Memo* memo : {w.AccountsMemo, w.PhonesMemo, w.PasswordsMemo, w.AddressMemo, w.DatesMemo, w.MiscMemo,
                           w.Memo1, w.Memo2, w.Memo3}) {
        EXPECT_EQ(memo->font().family(), "Courier") << memo->objectName().toStdString();
        EXPECT_EQ(memo->font().pointSize(), 14);
        EXPECT_TRUE(memo->font().bold());
        EXPECT_FALSE(memo->font().underline()) << "the page font has no effects";
        EXPECT_FALSE(memo->font().strikeOut()) << "the page font has no effects";
    }
    EXPECT_EQ(fileBytes("qbxh.dat"), dataFile({"marmalade", "reserved", "Courier", "14", "extra"}));
    EXPECT_EQ(w.OptionMode, 0);

    restartOnOptions();
    EXPECT_EQ(form->Memo2->font().family(), "Courier");
    EXPECT_EQ(form->Memo2->font().pointSize(), 14);
    EXPECT_FALSE(form->Memo2->font().bold()) << "only face and size are stored";
}

// Page fonts of the settings: the face the window asks for by default, which the system shows
// only through a substitute; a face the system lists under its own name; and one it lacks
// altogether, drawn in whatever face fontconfig falls back to.
const PageFont PageFonts[]{{"Times New Roman", "10"}, {"Liberation Serif", "12"}, {"No Such Face Anywhere", "11"}};

// Confirms the font dialog on the font it opened on, as OK without a change does.
class AcceptsTheSeed : public RecordingDialogs
{
public:
    std::optional<QFont> chooseFont(const QFont& seed) override
    {
        // The base still records the call; whatever it would answer is dropped for the seed.
        RecordingDialogs::chooseFont(seed);
        return seed;
    }
};

// The font dialog the program shows, in an event loop of its own; whileOpen acts in it as the
// user would and closes it.
class RealFontDialog : public RecordingDialogs
{
public:
    std::optional<QFont> chooseFont(const QFont& seed) override
    {
        // Recorded here, since this override does not call the base.
        fontSeeds.push_back(seed);
        // The dialog the program itself builds, seeded with the page font and shown over the
        // active window.
        const auto dialog = ui::makeFontDialog(seed, QApplication::activeWindow());
        // A zero timer fires once exec's loop is running, so whileOpen sees the dialog shown; the
        // captured references stay valid because exec does not return before the lambda has closed
        // it.
        QTimer::singleShot(0, dialog.get(), [&] {
            whileOpen(*dialog);
            if (dialog->isVisible()) // so that a failed step fails the test instead of holding it up
                dialog->reject();
        });
        // Only an accepted dialog yields a font; a reject, including the forced one, yields
        // nullopt as a cancel would.
        return dialog->exec() == QDialog::Accepted ? std::optional<QFont>(dialog->selectedFont()) : std::nullopt;
    }

    // Set per case before the click; it must accept or reject the dialog, or the forced reject
    // ends it.
    std::function<void(QFontDialog&)> whileOpen;
};

// The nine memos' fonts, in page order.
std::vector<QFont> pageFonts(const TForm1& w)
{
    std::vector<QFont> fonts;
    // LastTextPage included; each page's memo as pageMemo gives it.
    for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
        fonts.push_back(w.pageMemo(page)->font());
    return fonts;
}

TEST_F(OptionsPage, FontDialogOpensOnThePageFontAsShownAndOkWithoutChangeWritesNothing)
{
    AcceptsTheSeed accepting;
    // accepting answers the program's dialogs for this test, so the seeds are read from it, not
    // from the fixture's dialogs.
    ui::ScopedDialogs scoped(accepting);
    for (const PageFont& page : PageFonts) {
        SCOPED_TRACE(page.face);
        // Each case starts a new window over a file naming this face and size, and keeps the
        // file's bytes to compare.
        const QByteArray settings = restartWithPageFont(page);
        const QFontInfo shown(form->AccountsMemo->font());
        const std::vector<QFont> before = pageFonts(*form);
        accepting.fontSeeds.clear();
        form->ChangeFontButton->click();
        ASSERT_EQ(accepting.fontSeeds.size(), 1u);
        const QFont& seed = accepting.fontSeeds[0];
        // The family as resolved, such as the substitute for Times New Roman or the fallback for
        // No Such Face Anywhere.
        EXPECT_EQ(seed.family(), shown.family());
        EXPECT_TRUE(QFontDatabase::families().contains(seed.family())) << "a face the dialog can select";
        EXPECT_EQ(seed.styleName(), shown.styleName());
        // 10, 12 or 11: the sizes differ, so a seed left from an earlier case would fail here.
        EXPECT_EQ(seed.pointSize(), std::stoi(page.size));
        // OK on the seed itself must neither rewrite the file nor change any of the nine fonts.
        EXPECT_EQ(fileBytes("qbxh.dat"), settings);
        EXPECT_EQ(pageFonts(*form), before);
        EXPECT_TRUE(accepting.errors.empty());
    }
}

// The real dialog, so that the face it selects is the one the system resolves.
TEST_F(OptionsPage, RealFontDialogOpensOnThePageFontOffersNoEffectsAndOkWritesNothing)
{
    RealFontDialog real;
    ui::ScopedDialogs scoped(real);
    for (const PageFont& page : PageFonts) {
        SCOPED_TRACE(page.face);
        const QByteArray settings = restartWithPageFont(page);
        const QFontInfo shown(form->AccountsMemo->font());
        const std::vector<QFont> before = pageFonts(*form);
        bool opened = false;
        // Runs inside the dialog's own loop; its expectations report from there, and it ends with
        // accept, leaving the font as offered.
        real.whileOpen = [&](QFontDialog& dialog) {
            opened = dialog.isVisible();
            const QFont offered = dialog.currentFont();
            EXPECT_EQ(offered.family(), shown.family());
            EXPECT_EQ(offered.styleName(), shown.styleName());
            EXPECT_EQ(offered.pointSize(), std::stoi(page.size));
            // Every check box in the dialog is hidden, so no effect such as underline can be
            // chosen.
            for (const QCheckBox* effect : dialog.findChildren<QCheckBox*>())
                EXPECT_FALSE(effect->isVisible()) << effect->text().toStdString();
            for (const QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
                // A visible group titled Effects fails, whatever its boxes show.
                EXPECT_FALSE(group->isVisible() && group->title() == "Effects");
                // The sample, the one edit in a group, lost its height with the effects once.
                if (const auto* sample = group->findChild<QLineEdit*>(); sample && group->isVisible()) {
                    EXPECT_GE(sample->height(), sample->fontMetrics().height()) << "the sample shows its text";
                }
            }
            dialog.accept();
        };
        form->ChangeFontButton->click();
        // opened stays false if whileOpen never ran or ran before the dialog showed.
        EXPECT_TRUE(opened);
        EXPECT_EQ(fileBytes("qbxh.dat"), settings);
        EXPECT_EQ(pageFonts(*form), before);
        EXPECT_TRUE(real.errors.empty());
    }
}

TEST_F(OptionsPage, RealFontDialogChangeStoresFaceAndSize)
{
    RealFontDialog real;
    ui::ScopedDialogs scoped(real);
    struct Change
    {
        QFont font;
        std::string face; // as stored
        std::string size;
    };
    // Liberation Sans is a sans face, so here both face and size change.
    for (const Change& change : {Change{QFont("Liberation Sans", 14), "Liberation Sans", "14"},
                                 // The same face at another size: the settings name the face the
                                 // dialog chose, no longer the one it stood in for.
                                 Change{QFont("Liberation Serif", 12), "Liberation Serif", "12"}}) {
        SCOPED_TRACE(change.face + " " + change.size);
        writeFile("qbxh.dat", dataFile(DefaultSettings));
        restartOnOptions();
        real.whileOpen = [&](QFontDialog& dialog) {
            // Sets the font as a user's choice would, then confirms with OK.
            dialog.setCurrentFont(change.font);
            dialog.accept();
        };
        form->ChangeFontButton->click();
        EXPECT_EQ(fileBytes("qbxh.dat"), dataFile({"marmalade", "", change.face, change.size}));
        for (const QFont& font : pageFonts(*form)) {
            // QFontInfo checks that the face resolves to the one stored, so these faces have to be
            // installed.
            EXPECT_EQ(QFontInfo(font).family(), QString::fromStdString(change.face));
            EXPECT_EQ(font.pointSize(), std::stoi(change.size));
        }
    }
}

TEST_F(OptionsPage, CancelledFontDialogChangesNothing)
{
    TForm1& w = startOnOptions();
    const QByteArray before = fileBytes("qbxh.dat");
    // Nothing sets dialogs.nextFont here; the dialog is still asked once, and Memo3's font and the
    // file must stay as they were.
    const QFont font = w.Memo3->font();
    w.ChangeFontButton->click();
    EXPECT_EQ(dialogs.fontSeeds.size(), 1u);
    EXPECT_EQ(w.Memo3->font(), font);
    EXPECT_EQ(fileBytes("qbxh.dat"), before);
}

TEST_F(OptionsPage, SettingsLineThatWouldNotReadBackIsRefusedBeforeAnythingIsWritten)
{
    // A reserved line written elsewhere in a single-byte code page takes more than 255 bytes as text.
    const QByteArray foreign = dataFile({"marmalade", std::string(200, '\xe9'), "Times New Roman", "10"});
    writeFile("qbxh.dat", foreign);
    TForm1& w = startOnOptions();
    dialogs.nextFont = QFont("Courier", 12);
    w.ChangeFontButton->click();
    EXPECT_EQ(dialogs.errors,
              std::vector<QString>{"Cannot save the settings: line 2 of the settings file is longer than the 255 "
                                   "bytes a line can hold."});
    // Not one byte is written, the unchanged lines included.
    EXPECT_EQ(fileBytes("qbxh.dat"), foreign);
}

TEST_F(OptionsPage, PasswordThatWouldNotReadBackIsRefusedBeforeAnythingIsWritten)
{
    startOnOptions();
    EXPECT_FALSE(saveNewPassword(QString("ab") + QChar(0x05) + "cd"));
    EXPECT_EQ(dialogs.errors, std::vector<QString>{"Cannot save the settings: line 1 of the settings file holds a "
                                                   "control character that cannot be stored."});
    // No message about the next start, since the save did not happen.
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(fileBytes("qbxh.dat"), dataFile(DefaultSettings));
    EXPECT_EQ(form->SecretMemo->line(0), "marmalade") << "the settings in force are unchanged";
}

// The last control of a page in the order the Tab key follows.
QWidget* lastControlOf(QWidget* page)
{
    // The last match wins, so the result is last in focus-chain order, not by place on the page;
    // null when the page has no tab stop.
    QWidget* last = nullptr;
    QWidget* window = page->window();
    // The chain is a ring: the walk starts after the window and stops on coming back to it.
    for (QWidget* next = window->nextInFocusChain(); next != window; next = next->nextInFocusChain())
        if (page->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled())
            last = next;
    return last;
}

TEST_F(OptionsPage, TabNeverLandsOnAHiddenControl)
{
    TForm1& w = start();
    // Each press must land on a visible control whose middle lies inside the window; a parked
    // control moved outside would fail the second check.
    const auto expectReachable = [&w](const QString& from) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused) << from.toStdString();
        EXPECT_TRUE(focused->isVisible()) << from.toStdString() << " -> " << focused->objectName().toStdString();
        EXPECT_TRUE(w.rect().contains(QRect(focused->mapTo(&w, QPoint()), focused->size()).center()))
            << from.toStdString() << " -> " << focused->objectName().toStdString() << " lies outside the window";
    };
    // On the logon panel the focus starts in the password box, Edit1.
    ASSERT_EQ(QApplication::focusWidget(), w.Edit1);
    // Each of six presses is checked, not only the last.
    for (int press = 0; press < 6; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        expectReachable(QString("Tab %1 from the password box").arg(press + 1));
    }

    logOn();
    for (int page = 0; page < TForm1::PageCount; ++page) {
        // Each page in turn: its last tab stop is found and Tab pressed from it, and where the
        // focus goes next must be shown and inside the window.
        w.TabbedNotebook1->requestPage(page);
        QWidget* last = lastControlOf(w.TabbedNotebook1->page(page));
        ASSERT_TRUE(last) << "page " << page;
        // TabFocusReason, as though the user had tabbed there.
        last->setFocus(Qt::TabFocusReason);
        QTest::keyClick(last, Qt::Key_Tab);
        expectReachable(QString("page %1, %2").arg(page).arg(last->objectName()));
    }
    // No page's walk may raise an error.
    EXPECT_TRUE(dialogs.errors.empty());
}

} // namespace

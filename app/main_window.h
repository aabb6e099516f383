// SPDX-License-Identifier: GPL-3.0-or-later
// app/ — start-up, the main window with its layout and shared state, the logon panel and
// moving between the notebook's pages.
//
// TForm1 is the one main window. Its handlers are its methods; each is defined in the folder of
// the subsystem that owns it (store/ for the page files, options/ for the settings files,
// calendar/ and calc/ for their pages), and so is the construction of that subsystem's page,
// beside its handlers. Every control keeps its name as member and objectName.
//
// Start-up paints the logon panel first: the window is made with the panel alone, and what the
// panel hides (the notebook, its pages and the controls that are never shown) is built once the
// panel's first frame is on the screen, or earlier when the user reaches past the panel (OK,
// closing the window). Until then those members are null.
#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QFrame;
class QLabel;
class QTimer;

namespace quillbox::store {
class DataDirectory;
} // namespace quillbox::store

namespace ui {
class Button;
class CalendarGrid;
class Edit;
class FindDialog;
class FontDialog;
class ListBox;
class Memo;
class Notebook;
} // namespace ui

class TForm1 : public QWidget
{
    Q_OBJECT

public:
    // The window over the current directory, or over a data directory the caller has taken.
    explicit TForm1(QWidget* parent = nullptr);
    explicit TForm1(std::unique_ptr<quillbox::store::DataDirectory> directory, QWidget* parent = nullptr);
    ~TForm1() override;

    // Page numbers of the notebook.
    static constexpr int CalendarPage = 0;
    static constexpr int CalculatorPage = 1;
    static constexpr int FirstTextPage = 2;
    static constexpr int LastTextPage = 10;
    static constexpr int OptionsPage = 11;
    static constexpr int PageCount = 12;

    // Shared window state.
    QString LogonPassword;
    // False while the stored password could not be read; no password is accepted then.
    bool LogonPasswordKnown = false;
    short OptionMode = 0;
    // Which layout of the Options page is on show or was last: the mode's directions, boxes and
    // Save (options/option_modes.h).
    short OptionForm = 0;
    bool SqrtRequested = false;
    short FindPage = 0;
    std::unique_ptr<QStringList> MonthNames;
    // The data directory of this run: its files, the logon check and the keys while logged on
    // (store/data_directory.h).
    std::unique_ptr<quillbox::store::DataDirectory> Directory;

    // Start-up and shutdown (app/main_window.cpp).
    void FormCreate();
    void FormShow();
    void FormDestroy();
    // Builds what the logon panel hides, then runs FormCreate and FormShow; once only, later
    // calls do nothing.
    void completeStartUp();
    bool startUpComplete() const { return TabbedNotebook1 != nullptr; }

    // Logon panel (app/logon_panel.cpp).
    void BitBtn1Click();

    // Navigation (app/navigation.cpp).
    void TabbedNotebook1Change(int NewTab, bool& AllowChange);
    void TabbedNotebook1Click();
    void TabbedNotebook1Enter();
    void ReturnBtnClick();

    // Page files (store/page_files.cpp). The text pages, each with its memo and its Save and
    // Return buttons, and TempMemo.
    void buildTextPages();
    void LoadPageFile(int page);
    void SaveMemoBtnClick();
    // The memo and the file name of a text page, through the page file table; null and empty
    // for other pages.
    ui::Memo* pageMemo(int page) const;
    QString pageFileName(int page) const;
    // The deciphered lines of a data file as text, as a memo shows them.
    QStringList ReadTextLines(const QString& name);
    // Enciphers lines of text into a data file through the save check, which refuses lines that
    // would not read back as they stand; pageCaption names the page in the refusal.
    void WriteTextLines(const QStringList& lines, const QString& name, const QString& pageCaption = {});

    // The History buttons of the text pages, between Sort and Return, each opening the history of
    // the page on show (store/page_history_window.cpp).
    void buildHistoryButtons();
    void HistoryBtnClick();

    // Find and Sort on the text pages (pagetools/): the Find and Sort buttons of every text page,
    // between its Save and Return buttons, FindDialog1 and ListBox1 (pagetools/page_tools.cpp).
    void buildPageTools();
    void FindButtonClick();
    void FindDialog1Find();
    void SortBtnClick();

    // Settings files (options/check_options.cpp) and the Options page (options/options_page.cpp),
    // with TabsMemo, SecretMemo and FontDialog1.
    void buildOptionsPage();
    void CheckOptions();
    void RestoreGenDirs();
    void setPageFontSize(int points);
    void NewPasswordButtonClick();
    void RenameTabsButtonClick();
    void ChangeFontButtonClick();
    void SaveButtonClick();
    void CancelButtonClick();
    // Protecting the data files and a protected directory's password (options/protection_page.cpp).
    void ProtectionButtonClick();

    // Calendar page (calendar/calendar_page.cpp), with Timer1.
    void buildCalendarPage();
    void Button26Click();
    void Button25Click();
    void Button23Click();
    void Button21Click();
    void CalendarEditKeyPress(QChar Key);
    void Timer1Timer();
    void RefreshMonthLabel();

    // Calculator page (calc/calculator_page.cpp).
    void buildCalculatorPage();
    void btn1Click(const QAbstractButton* Sender);
    void addChar(const QAbstractButton* Sender);
    void btnEqualsClick();
    void edtExpressionKeyPress(QChar Key);
    void Button17Click();
    void btnClearClick();
    void EvaluateExp(const QString& Text);

    // The window.
    ui::Notebook* TabbedNotebook1 = nullptr;
    QFrame* Panel1 = nullptr;

    // Logon panel.
    QLabel* Label2 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label3 = nullptr;
    QFrame* Bevel1 = nullptr;
    QFrame* Bevel2 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label12 = nullptr;
    ui::Edit* Edit1 = nullptr;
    QLabel* FirstStartLabel = nullptr; // on show while the built-in password is in force
    ui::Button* BitBtn1 = nullptr;
    ui::Button* BitBtn2 = nullptr;
    ui::Button* BitBtn3 = nullptr;

    // Page 0, Calendar.
    ui::CalendarGrid* Calendar1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;  // "Month"
    QLabel* Label10 = nullptr; // "Year"
    ui::Button* Button25 = nullptr;
    ui::Button* Button26 = nullptr;
    ui::Button* Button21 = nullptr;
    ui::Button* Button23 = nullptr;
    QLabel* Label14 = nullptr;
    ui::Edit* CalendarEdit = nullptr;
    ui::Button* ReturnBtn = nullptr;

    // Page 1, Calculator.
    ui::Edit* edtExpression = nullptr;
    ui::Button* btn0 = nullptr;
    ui::Button* btn1 = nullptr;
    ui::Button* btn2 = nullptr;
    ui::Button* btn3 = nullptr;
    ui::Button* btn4 = nullptr;
    ui::Button* btn5 = nullptr;
    ui::Button* btn6 = nullptr;
    ui::Button* btn7 = nullptr;
    ui::Button* btn8 = nullptr;
    ui::Button* btn9 = nullptr;
    ui::Button* btnDecimal = nullptr;
    ui::Button* btnDivide = nullptr;
    ui::Button* btnMultiply = nullptr;
    ui::Button* btnMinus = nullptr;
    ui::Button* btnPlus = nullptr;
    ui::Button* btnEquals = nullptr;
    ui::Button* btnClear = nullptr;
    ui::Button* Button17 = nullptr;
    ui::Button* Button28 = nullptr;
    QLabel* Label7 = nullptr;

    // Pages 2 to 10, the text pages: memo, Save, Return, Find, Sort and History.
    ui::Memo* AccountsMemo = nullptr;
    ui::Memo* PhonesMemo = nullptr;
    ui::Memo* PasswordsMemo = nullptr;
    ui::Memo* AddressMemo = nullptr;
    ui::Memo* DatesMemo = nullptr;
    ui::Memo* MiscMemo = nullptr;
    ui::Memo* Memo1 = nullptr;
    ui::Memo* Memo2 = nullptr;
    ui::Memo* Memo3 = nullptr;
    ui::Button* SaveMemoBtn = nullptr;
    ui::Button* Button4 = nullptr;
    ui::Button* Button8 = nullptr;
    ui::Button* Button12 = nullptr;
    ui::Button* Button15 = nullptr;
    ui::Button* Button10 = nullptr;
    ui::Button* Button1 = nullptr;
    ui::Button* Button3 = nullptr;
    ui::Button* Button6 = nullptr;
    ui::Button* Button14 = nullptr;
    ui::Button* Button16 = nullptr;
    ui::Button* Button20 = nullptr;
    ui::Button* Button22 = nullptr;
    ui::Button* Button19 = nullptr;
    ui::Button* Button24 = nullptr;
    ui::Button* Button2 = nullptr;
    ui::Button* Button5 = nullptr;
    ui::Button* Button7 = nullptr;
    ui::Button* FindButton = nullptr;
    ui::Button* Button9 = nullptr;
    ui::Button* Button11 = nullptr;
    ui::Button* Button13 = nullptr;
    ui::Button* Button18 = nullptr;
    ui::Button* Button27 = nullptr;
    ui::Button* Button29 = nullptr;
    ui::Button* Button30 = nullptr;
    ui::Button* Button31 = nullptr;
    ui::Button* SortBtn = nullptr;
    ui::Button* Button32 = nullptr;
    ui::Button* Button33 = nullptr;
    ui::Button* Button34 = nullptr;
    ui::Button* Button35 = nullptr;
    ui::Button* Button36 = nullptr;
    ui::Button* Button37 = nullptr;
    ui::Button* Button38 = nullptr;
    ui::Button* Button39 = nullptr;
    ui::Button* HistoryBtn = nullptr;
    ui::Button* Button40 = nullptr;
    ui::Button* Button41 = nullptr;
    ui::Button* Button42 = nullptr;
    ui::Button* Button43 = nullptr;
    ui::Button* Button44 = nullptr;
    ui::Button* Button45 = nullptr;
    ui::Button* Button46 = nullptr;
    ui::Button* Button47 = nullptr;

    // Page 11, Options.
    QLabel* Label1 = nullptr;
    ui::Button* NewPasswordButton = nullptr;
    ui::Button* RenameTabsButton = nullptr;
    ui::Button* ChangeFontButton = nullptr;
    ui::Button* ProtectionButton = nullptr;
    // The password boxes, each with one meaning wherever it shows.
    ui::Edit* CurrentPasswordEdit = nullptr;
    ui::Edit* PasswordEdit = nullptr;
    ui::Edit* PasswordConfirmEdit = nullptr;
    ui::Edit* ProtectionEdit = nullptr;
    ui::Edit* ProtectionConfirmEdit = nullptr;
    ui::Button* SaveButton = nullptr;
    ui::Button* CancelButton = nullptr;
    ui::Button* ReturnButton = nullptr;

    // Outside the notebook.
    ui::Memo* TempMemo = nullptr;
    ui::Memo* TabsMemo = nullptr;
    ui::Memo* SecretMemo = nullptr;
    ui::ListBox* ListBox1 = nullptr;
    QTimer* Timer1 = nullptr;
    ui::FontDialog* FontDialog1 = nullptr;
    ui::FindDialog* FindDialog1 = nullptr;

    // Saves the page on show as closing the window does, for a run that ends with nobody there
    // to answer a box: returns the text the error box would show, or nothing when all is kept
    // (app/session_end.cpp).
    std::optional<QString> saveForEndingSession();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The file steps through TempMemo, whose lines are the bytes of a data file, one character a
    // byte (store/page_files.cpp); only the two calls above see those bytes.
    void Encrypt(unsigned char direction);
    void ReadDataFile(const QString& name);
    // A page file's caption names the page when its history cannot keep what the file held.
    void WriteDataFile(const QString& name, const QString& pageCaption = {});

    void buildLogonPanel();
    void showFirstStartHint();
    void buildNotebook();
    void connectNavigation();
};

// app/ — start-up, the main window with its layout and shared state, the logon panel and
// moving between the notebook's pages.
//
// TForm1 is the one main window. Its handlers are its methods; each is defined in the folder of
// the subsystem that owns it (store/ for the page files, options/ for the settings files,
// calendar/ and calc/ for their pages). Every control keeps its name as member and objectName.
#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QFrame;
class QLabel;
class QTimer;

namespace quillbox::store {
struct SaveCheck;
class DirectoryProtection;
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
    explicit TForm1(QWidget* parent = nullptr);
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
    bool SqrtRequested = false;
    short FindPage = 0;
    std::unique_ptr<QStringList> MonthNames;
    // Which format the data files are read and written in, and the keys while logged on
    // (store/protected_directory.h).
    std::unique_ptr<quillbox::store::DirectoryProtection> Protection;

    // Start-up and shutdown (app/main_window.cpp).
    void FormCreate();
    void FormShow();
    void FormDestroy();

    // Logon panel (app/logon_panel.cpp).
    void BitBtn1Click();

    // Navigation (app/navigation.cpp).
    void TabbedNotebook1Change(int NewTab, bool& AllowChange);
    void TabbedNotebook1Click();
    void TabbedNotebook1Enter();
    void ReturnBtnClick();

    // Page files (store/page_files.cpp).
    void LoadPageFile(int page);
    void SaveMemoBtnClick();
    // The memo and the file name of a text page, through the page file table; null and empty
    // for other pages.
    ui::Memo* pageMemo(int page) const;
    QString pageFileName(int page) const;
    // The deciphered lines of a data file as text, as a memo shows them.
    QStringList ReadTextLines(const QString& name);
    // Enciphers lines of text into a data file; each line is cut to 255 bytes without splitting a
    // character.
    void WriteTextLines(const QStringList& lines, const QString& name);
    // Whether lines of text would read back from a data file exactly as they stand.
    static quillbox::store::SaveCheck CheckTextLines(const QStringList& lines);

    // Find and Sort on the text pages (pagetools/).
    void FindButtonClick();
    void FindDialog1Find();
    void SortBtnClick();

    // Settings files (options/check_options.cpp) and the Options page (options/options_page.cpp).
    void CheckOptions();
    void RestoreGenDirs();
    void setPageFontSize(int points);
    void NewPasswordButtonClick();
    void RenameTabsButtonClick();
    void ChangeFontButtonClick();
    void SaveButtonClick();
    void CancelButtonClick();
    // Protecting the data files (options/protection_page.cpp).
    void ProtectionButtonClick();

    // Calendar page (calendar/calendar_page.cpp).
    void Button26Click();
    void Button25Click();
    void Button23Click();
    void Button21Click();
    void CalendarEditKeyPress(QChar Key);
    void Timer1Timer();
    void RefreshMonthLabel();

    // Calculator page (calc/calculator_page.cpp).
    void btn1Click(const QAbstractButton* Sender);
    void addChar(const QAbstractButton* Sender);
    void btnEqualsClick();
    void edtExpressionKeyPress(QChar Key);
    void Button17Click();
    void btnClearClick();
    void EvaluateExp(const QString& Text);

    // The window.
    ui::Notebook* TabbedNotebook1;
    QFrame* Panel1;

    // Logon panel.
    QLabel* Label2;
    QLabel* Label13;
    QLabel* Label3;
    QFrame* Bevel1;
    QFrame* Bevel2;
    QLabel* Image1;
    QLabel* Label12;
    ui::Edit* Edit1;
    ui::Button* BitBtn1;
    ui::Button* BitBtn2;
    ui::Button* BitBtn3;

    // Page 0, Calendar.
    ui::CalendarGrid* Calendar1;
    QLabel* Label5;
    QLabel* Label8;
    QLabel* Label9;  // "Month"
    QLabel* Label10; // "Year"
    ui::Button* Button25;
    ui::Button* Button26;
    ui::Button* Button21;
    ui::Button* Button23;
    QLabel* Label14;
    ui::Edit* CalendarEdit;
    ui::Button* ReturnBtn;

    // Page 1, Calculator.
    ui::Edit* edtExpression;
    ui::Button* btn0;
    ui::Button* btn1;
    ui::Button* btn2;
    ui::Button* btn3;
    ui::Button* btn4;
    ui::Button* btn5;
    ui::Button* btn6;
    ui::Button* btn7;
    ui::Button* btn8;
    ui::Button* btn9;
    ui::Button* btnDecimal;
    ui::Button* btnDivide;
    ui::Button* btnMultiply;
    ui::Button* btnMinus;
    ui::Button* btnPlus;
    ui::Button* btnEquals;
    ui::Button* btnClear;
    ui::Button* Button17;
    ui::Button* Button28;
    QLabel* Label7;

    // Pages 2 to 10, the text pages: memo, Save, Return, Find and Sort.
    ui::Memo* AccountsMemo;
    ui::Memo* PhonesMemo;
    ui::Memo* PasswordsMemo;
    ui::Memo* AddressMemo;
    ui::Memo* DatesMemo;
    ui::Memo* MiscMemo;
    ui::Memo* Memo1;
    ui::Memo* Memo2;
    ui::Memo* Memo3;
    ui::Button* SaveMemoBtn;
    ui::Button* Button4;
    ui::Button* Button8;
    ui::Button* Button12;
    ui::Button* Button15;
    ui::Button* Button10;
    ui::Button* Button1;
    ui::Button* Button3;
    ui::Button* Button6;
    ui::Button* Button14;
    ui::Button* Button16;
    ui::Button* Button20;
    ui::Button* Button22;
    ui::Button* Button19;
    ui::Button* Button24;
    ui::Button* Button2;
    ui::Button* Button5;
    ui::Button* Button7;
    ui::Button* FindButton;
    ui::Button* Button9;
    ui::Button* Button11;
    ui::Button* Button13;
    ui::Button* Button18;
    ui::Button* Button27;
    ui::Button* Button29;
    ui::Button* Button30;
    ui::Button* Button31;
    ui::Button* SortBtn;
    ui::Button* Button32;
    ui::Button* Button33;
    ui::Button* Button34;
    ui::Button* Button35;
    ui::Button* Button36;
    ui::Button* Button37;
    ui::Button* Button38;
    ui::Button* Button39;

    // Page 11, Options.
    QLabel* Label1;
    ui::Button* NewPasswordButton;
    ui::Button* RenameTabsButton;
    ui::Button* ChangeFontButton;
    ui::Button* ProtectionButton;
    ui::Edit* PasswordEdit;
    ui::Edit* ProtectionEdit;
    ui::Button* SaveButton;
    ui::Button* CancelButton;
    ui::Button* ReturnButton;

    // Outside the notebook.
    ui::Memo* TempMemo;
    ui::Memo* TabsMemo;
    ui::Memo* SecretMemo;
    ui::ListBox* ListBox1;
    QTimer* Timer1;
    ui::FontDialog* FontDialog1;
    ui::FindDialog* FindDialog1;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The file steps through TempMemo, whose lines are the bytes of a data file, one character a
    // byte (store/page_files.cpp); only the two calls above see those bytes.
    void Encrypt(unsigned char direction);
    void ReadDataFile(const QString& name);
    void WriteDataFile(const QString& name);

    void buildLogonPanel();
    void buildCalendarPage(QWidget* page);
    void buildCalculatorPage(QWidget* page);
    void buildTextPage(int page, QWidget* container);
    void buildOptionsPage(QWidget* page);
    void buildHiddenControls();
    void connectHandlers();

    bool shown_ = false;
};

#include "app/main_window.h"

#include "app/accessible_names.h"
#include "app/page_table.h"
#include "store/protected_directory.h"
#include "ui/button.h"
#include "ui/calendar_grid.h"
#include "ui/dialogs.h"
#include "ui/dispatcher.h"
#include "ui/edit.h"
#include "ui/find_dialog.h"
#include "ui/font_dialog.h"
#include "ui/help.h"
#include "ui/list_box.h"
#include "ui/memo.h"
#include "ui/notebook.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <array>

namespace {

constexpr const char* HelpFileName = "quillbox.hlp";

template <typename Control> Control* named(Control* control, const char* name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

QFont face(const QString& family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* control = named(new QLabel(text, parent), name);
    control->setGeometry(geometry);
    return control;
}

ui::Button* button(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                   ui::Button::Kind kind = ui::Button::Kind::Plain)
{
    auto* control = named(new ui::Button(caption, parent, kind), name);
    control->setGeometry(geometry);
    return control;
}

ui::Memo* memo(QWidget* parent, const char* name, QRect geometry)
{
    auto* control = named(new ui::Memo(parent), name);
    control->setGeometry(geometry);
    return control;
}

// A button of the page table, put in place and kept in its member.
ui::Button* button(TForm1& window, QWidget* parent, const quillbox::app::NamedButton& entry, const QString& caption,
                   QRect geometry)
{
    ui::Button* control = button(parent, entry.name, caption, geometry);
    window.*entry.member = control;
    return control;
}

// The Return button of a page.
ui::Button* returnButton(TForm1& window, QWidget* parent, int page, QRect geometry)
{
    return button(window, parent, quillbox::app::PageTable[page].back, QStringLiteral("Return"), geometry);
}

constexpr int LogonPanelHelpContext = 55;

const QString SortHint = QStringLiteral("Puts lines in the page in\n"
                                        "alphabetical order.  Sort\n"
                                        "is based on first letters\n"
                                        "of each line of text.");

// The emblem of the logon panel: a quill on a dark field, in the 16-colour palette.
QPixmap emblem()
{
    QPixmap picture(30, 30);
    picture.fill(Qt::darkBlue);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(8, 24, 23, 6);
    painter.setPen(QPen(Qt::yellow, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(6, 26, 9, 22);
    return picture;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), Protection(std::make_unique<quillbox::store::DirectoryProtection>())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quillbox"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(face(font().family(), 13));
    setFixedSize(349, 229);
    move(202, 139);

    TabbedNotebook1 = named(new ui::Notebook(this), "TabbedNotebook1");
    TabbedNotebook1->setFont(face(QStringLiteral("MS Sans Serif"), 11));
    TabbedNotebook1->setGeometry(0, 0, 345, 228);
    std::array<QWidget*, PageCount> pages{};
    for (int i = 0; i < PageCount; ++i) {
        pages[i] = TabbedNotebook1->addPage(QLatin1String(quillbox::app::PageTable[i].caption));
        pages[i]->setFont(font());
        ui::setHelpContext(pages[i], quillbox::app::PageTable[i].helpContext);
    }
    buildCalendarPage(pages[CalendarPage]);
    buildCalculatorPage(pages[CalculatorPage]);
    for (int page = FirstTextPage; page <= LastTextPage; ++page)
        buildTextPage(page, pages[page]);
    buildOptionsPage(pages[OptionsPage]);
    buildHiddenControls();
    buildLogonPanel();
    connectHandlers();
    quillbox::app::describeForAssistiveTechnology(*this);
    ui::installHelpKey(this);

    FormCreate();
}

TForm1::~TForm1()
{
    FormDestroy();
}

void TForm1::buildLogonPanel()
{
    Panel1 = named(new QFrame(this), "Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setAutoFillBackground(true);
    Panel1->setGeometry(0, 216, 350, 229);
    ui::setHelpContext(Panel1, LogonPanelHelpContext);

    Bevel1 = named(new QFrame(Panel1), "Bevel1");
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(12, 10, 326, 92);
    Label2 = label(Panel1, "Label2", QStringLiteral("Quillbox"), {24, 14, 220, 36});
    Label2->setFont(face(QStringLiteral("Times New Roman"), 29, true));
    Label13 = label(Panel1, "Label13", QStringLiteral("Version 2.0"), {26, 52, 120, 14});
    Label13->setFont(face(QStringLiteral("Times New Roman"), 11, true));
    Label3 = label(Panel1, "Label3", QStringLiteral("Your handy pocket data utility"), {26, 72, 250, 20});
    Bevel2 = named(new QFrame(Panel1), "Bevel2");
    Bevel2->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel2->setGeometry(288, 22, 34, 34);
    Image1 = label(Bevel2, "Image1", {}, {2, 2, 30, 30});
    Image1->setPixmap(emblem());

    Label12 = label(Panel1, "Label12", QStringLiteral("Enter your password:"), {40, 112, 200, 18});
    Edit1 = named(new ui::Edit(Panel1), "Edit1");
    Edit1->setGeometry(40, 132, 180, 24);
    Edit1->setPasswordMask();

    BitBtn1 = button(Panel1, "BitBtn1", QStringLiteral("OK"), {24, 176, 92, 30}, ui::Button::Kind::Ok);
    BitBtn1->setToolTip(QStringLiteral("Enter Quillbox"));
    BitBtn2 = button(Panel1, "BitBtn2", QStringLiteral("&Exit"), {128, 176, 92, 30}, ui::Button::Kind::Close);
    BitBtn2->setToolTip(QStringLiteral("Quit Quillbox"));
    BitBtn3 = button(Panel1, "BitBtn3", QStringLiteral("&Help"), {232, 176, 92, 30}, ui::Button::Kind::Help);
    BitBtn3->setToolTip(QStringLiteral("Access Quillbox Help"));
    BitBtn1->makeDefault();
    Panel1->raise();
}

void TForm1::buildCalendarPage(QWidget* page)
{
    Label5 = label(page, "Label5", {}, {4, 4, 118, 16});
    Label5->setFont(face(QStringLiteral("Times New Roman"), 13, true));
    Label8 = label(page, "Label8", {}, {126, 6, 90, 16});
    Calendar1 = named(new ui::CalendarGrid(page), "Calendar1");
    Calendar1->setFont(face(QStringLiteral("Times New Roman"), 13));
    // The grid takes the size its header row and six week rows need in its font, so that a
    // month of six weeks shows whole.
    Calendar1->setGeometry(QRect(QPoint(4, 22), Calendar1->minimumSizeHint()));

    Label9 = label(page, "Label9", QStringLiteral("Month"), {234, 4, 40, 16});
    Button25 = button(page, "Button25", QStringLiteral("<"), {234, 22, 15, 20});
    Button26 = button(page, "Button26", QStringLiteral(">"), {251, 22, 15, 20});
    Label10 = label(page, "Label10", QStringLiteral("Year"), {282, 4, 40, 16});
    Button21 = button(page, "Button21", QStringLiteral("<"), {282, 22, 15, 20});
    Button23 = button(page, "Button23", QStringLiteral(">"), {299, 22, 15, 20});
    for (ui::Button* step : {Button25, Button26, Button21, Button23})
        step->setFont(face(font().family(), 13, true));

    Label14 = label(page, "Label14", QStringLiteral("Use buttons or enter mm-yyyy:"), {234, 48, 106, 32});
    Label14->setWordWrap(true);
    CalendarEdit = named(new ui::Edit(page), "CalendarEdit");
    CalendarEdit->setGeometry(234, 84, 70, 22);
    CalendarEdit->setMaxBytes(7);
    returnButton(*this, page, CalendarPage, {276, 124, 60, 26});
}

void TForm1::buildCalculatorPage(QWidget* page)
{
    edtExpression = named(new ui::Edit(page), "edtExpression");
    edtExpression->setFont(face(QStringLiteral("Times New Roman"), 13));
    edtExpression->setGeometry(4, 4, 264, 22);
    returnButton(*this, page, CalculatorPage, {276, 4, 60, 24});
    Button28->setFont(face(QStringLiteral("Times New Roman"), 13));

    // The keypad: four columns, five rows; Clear and SqRt each take two columns.
    struct Key
    {
        ui::Button* TForm1::*member;
        const char* name;
        const char* caption;
        int row, column, span;
    };
    const std::array<Key, 18> keys{{
        {&TForm1::btn1, "btn1", "1", 0, 0, 1},
        {&TForm1::btn2, "btn2", "2", 0, 1, 1},
        {&TForm1::btn3, "btn3", "3", 0, 2, 1},
        {&TForm1::btnDivide, "btnDivide", "/", 0, 3, 1},
        {&TForm1::btn4, "btn4", "4", 1, 0, 1},
        {&TForm1::btn5, "btn5", "5", 1, 1, 1},
        {&TForm1::btn6, "btn6", "6", 1, 2, 1},
        {&TForm1::btnMultiply, "btnMultiply", "*", 1, 3, 1},
        {&TForm1::btn7, "btn7", "7", 2, 0, 1},
        {&TForm1::btn8, "btn8", "8", 2, 1, 1},
        {&TForm1::btn9, "btn9", "9", 2, 2, 1},
        {&TForm1::btnMinus, "btnMinus", "-", 2, 3, 1},
        {&TForm1::btn0, "btn0", "0", 3, 0, 1},
        {&TForm1::btnDecimal, "btnDecimal", ".", 3, 1, 1},
        {&TForm1::btnEquals, "btnEquals", "=", 3, 2, 1},
        {&TForm1::btnPlus, "btnPlus", "+", 3, 3, 1},
        {&TForm1::btnClear, "btnClear", "Clear", 4, 0, 2},
        {&TForm1::Button17, "Button17", "SqRt", 4, 2, 2},
    }};
    constexpr int keyWidth = 36, keyHeight = 23, gap = 2;
    for (const Key& key : keys) {
        ui::Button* control = button(page, key.name, QLatin1String(key.caption),
                                     {4 + key.column * (keyWidth + gap), 30 + key.row * (keyHeight + gap),
                                      key.span * keyWidth + (key.span - 1) * gap, keyHeight});
        control->setFont(face(QStringLiteral("Times New Roman"), 11));
        this->*key.member = control;
    }
    Label7 = label(page, "Label7",
                   QStringLiteral("Enter numbers by clicking on the buttons or by clicking on the window and typing in "
                                  "your entries. Then click on the Equals(=), Clear or Square Root (SqRt) button.  "
                                  "Press F1 for more information."),
                   {160, 32, 176, 118});
    Label7->setFont(face(QStringLiteral("Small Fonts"), 9));
    Label7->setWordWrap(true);
    Label7->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    for (QWidget* control : page->findChildren<QWidget*>())
        control->setStyleSheet(QStringLiteral("color: black"));
    const std::array<QWidget*, 20> tabOrder{
        edtExpression, btn3,       btn1,      btn4,      btn7,        btn2,     btn5,    btn8,     btn9,     btn6,
        btn0,          btnDecimal, btnEquals, btnDivide, btnMultiply, btnMinus, btnPlus, btnClear, Button28, Button17};
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void TForm1::buildTextPage(int page, QWidget* container)
{
    const quillbox::app::TextPage& controls = quillbox::app::PageTable[page].text;
    ui::Memo* pageMemo = memo(container, controls.memo.name, {4, 4, 270, 148});
    pageMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    pageMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    this->*controls.memo.member = pageMemo;

    ui::Button* save = button(*this, container, controls.save, QStringLiteral("Save"), {280, 4, 56, 24});
    save->setToolTip(QStringLiteral("Save data on this page"));
    ui::Button* find = button(*this, container, controls.find, QStringLiteral("Find"), {280, 32, 56, 24});
    find->setToolTip(QStringLiteral("Text search for this page"));
    ui::Button* sort = button(*this, container, controls.sort, QStringLiteral("Sort"), {280, 60, 56, 24});
    sort->setFont(face(font().family(), 11));
    returnButton(*this, container, page, {280, 124, 56, 26});
}

void TForm1::buildOptionsPage(QWidget* page)
{
    Label1 = label(page, "Label1", QStringLiteral("Click on the button for the option you want to change."),
                   {24, 24, 121, 65});
    Label1->setFont(face(QStringLiteral("Times New Roman"), 13, true));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    NewPasswordButton = button(page, "NewPasswordButton", QStringLiteral("New Password"), {208, 14, 100, 26});
    RenameTabsButton = button(page, "RenameTabsButton", QStringLiteral("Rename Tabs"), {208, 46, 100, 26});
    ChangeFontButton = button(page, "ChangeFontButton", QStringLiteral("Change Font"), {208, 78, 100, 26});
    ProtectionButton = button(page, "ProtectionButton", QStringLiteral("Protection"), {24, 124, 89, 26});
    PasswordEdit = named(new ui::Edit(page), "PasswordEdit");
    PasswordEdit->setGeometry(24, 44, 153, 22);
    PasswordEdit->setPasswordMask();
    ProtectionEdit = named(new ui::Edit(page), "ProtectionEdit");
    ProtectionEdit->setGeometry(8, 96, 153, 22);
    ProtectionEdit->setPasswordMask();
    SaveButton = button(page, "SaveButton", QStringLiteral("Save"), {24, 80, 49, 25});
    CancelButton = button(page, "CancelButton", QStringLiteral("Cancel"), {104, 80, 49, 25});
    returnButton(*this, page, OptionsPage, {208, 124, 100, 26});
}

void TForm1::buildHiddenControls()
{
    TempMemo = memo(this, "TempMemo", {10, 10, 240, 60});
    TempMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    TempMemo->setLines({QStringLiteral("TempMemo")});
    TempMemo->hide();

    // Shown only while the tab names are edited, in front of the Options page.
    TabsMemo = memo(this, "TabsMemo", {10, 100, 129, 116});
    TabsMemo->setFont(face(QStringLiteral("Times New Roman"), 13));
    TabsMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    TabsMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A tab name holds no tab: the Tab key leaves the list, as in every other list of names.
    TabsMemo->setTabChangesFocus(true);

    // Settings lines are never wrapped: a wrapped line would count as two.
    SecretMemo = memo(this, "SecretMemo", {10, 10, 240, 60});
    SecretMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    SecretMemo->hide();

    ListBox1 = named(new ui::ListBox(this), "ListBox1");
    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(1000);
    Timer1->start();
    FontDialog1 = named(new ui::FontDialog(this), "FontDialog1");
    FindDialog1 = named(new ui::FindDialog(this), "FindDialog1");
}

void TForm1::connectHandlers()
{
    TabbedNotebook1->onChange = [this](int newTab, bool& allowChange) { TabbedNotebook1Change(newTab, allowChange); };
    ui::connectHandler(TabbedNotebook1, &ui::Notebook::pageSelected, [this] { TabbedNotebook1Click(); });
    ui::connectHandler(TabbedNotebook1, &ui::Notebook::focusEntered, [this] { TabbedNotebook1Enter(); });
    ui::onClick(BitBtn1, [this] { BitBtn1Click(); });
    for (const quillbox::app::PageFacts& page : quillbox::app::PageTable) {
        if (!page.isTextPage())
            continue;
        ui::onClick(this->*page.text.save.member, [this] { SaveMemoBtnClick(); });
        ui::onClick(this->*page.text.find.member, [this] { FindButtonClick(); });
        ui::onClick(this->*page.text.sort.member, [this] { SortBtnClick(); });
    }
    ui::connectHandler(FindDialog1, &ui::FindDialog::findNext, [this] { FindDialog1Find(); });
    ui::onClick(NewPasswordButton, [this] { NewPasswordButtonClick(); });
    ui::onClick(RenameTabsButton, [this] { RenameTabsButtonClick(); });
    ui::onClick(ChangeFontButton, [this] { ChangeFontButtonClick(); });
    ui::onClick(ProtectionButton, [this] { ProtectionButtonClick(); });
    ui::onClick(SaveButton, [this] { SaveButtonClick(); });
    ui::onClick(CancelButton, [this] { CancelButtonClick(); });
    for (const quillbox::app::PageFacts& page : quillbox::app::PageTable) {
        ui::Button* back = this->*page.back.member;
        back->setToolTip(QStringLiteral("Return to Logon Panel"));
        ui::onClick(back, [this] { ReturnBtnClick(); });
    }
    ui::connectHandler(Timer1, &QTimer::timeout, [this] { Timer1Timer(); });

    // Page 0, Calendar. The month label follows every change of the grid's date.
    ui::onClick(Button26, [this] { Button26Click(); });
    ui::onClick(Button25, [this] { Button25Click(); });
    ui::onClick(Button23, [this] { Button23Click(); });
    ui::onClick(Button21, [this] { Button21Click(); });
    ui::connectHandler(CalendarEdit, &ui::Edit::keyPressed, [this](QChar key) { CalendarEditKeyPress(key); });
    ui::connectHandler(Calendar1, &QCalendarWidget::selectionChanged, [this] { RefreshMonthLabel(); });

    // Page 1, Calculator.
    for (ui::Button* key : {btn0, btn1, btn2, btn3, btn4, btn5, btn6, btn7, btn8, btn9, btnDecimal, btnDivide,
                            btnMultiply, btnMinus, btnPlus})
        ui::onClick(key, [this, key] { btn1Click(key); });
    ui::onClick(btnEquals, [this] { btnEqualsClick(); });
    ui::onClick(btnClear, [this] { btnClearClick(); });
    ui::onClick(Button17, [this] { Button17Click(); });
    ui::connectHandler(edtExpression, &ui::Edit::keyPressed, [this](QChar key) { edtExpressionKeyPress(key); });
}

void TForm1::FormCreate()
{
    MonthNames = std::make_unique<QStringList>(
        QStringList{QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                    QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"), QStringLiteral("July"),
                    QStringLiteral("August"), QStringLiteral("September"), QStringLiteral("October"),
                    QStringLiteral("November"), QStringLiteral("December")});
    TabbedNotebook1->hide();
    SqrtRequested = false;
    Timer1Timer();
    RefreshMonthLabel();
    // Parked by hiding, so that the keyboard never reaches a control the user cannot see.
    for (QWidget* control : std::initializer_list<QWidget*>{TempMemo, TabsMemo, SecretMemo, PasswordEdit,
                                                            ProtectionEdit, SaveButton, CancelButton})
        control->hide();
    OptionMode = 0;
    for (int page = FirstTextPage; page <= LastTextPage; ++page)
        (this->*quillbox::app::PageTable[page].text.sort.member)->setToolTip(SortHint);
    ui::setHelpFile(QLatin1String(HelpFileName));
}

void TForm1::FormShow()
{
    // A settings load that fails is reported, and the logon panel still comes into place, so
    // that the user is never left with a window that only closes.
    ui::runHandler([this] { CheckOptions(); });
    Panel1->move(0, 0);
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TForm1::FormDestroy()
{
    MonthNames.reset();
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        ui::runHandler([this] { FormShow(); });
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closing keeps the page on show, as Return does. When that page cannot be saved, the error
    // is shown and the user chooses: close anyway and lose its changes, or stay (the default)
    // with nothing lost.
    const auto closeAnyway = [this] {
        return ui::dialogs().question(
            QStringLiteral("The changes to the page %1 could not be saved. Close Quillbox anyway and lose them?")
                .arg(TabbedNotebook1->pageCaption(TabbedNotebook1->pageIndex())));
    };
    if (ui::runHandler([this] { SaveMemoBtnClick(); }) || closeAnyway())
        event->accept();
    else
        event->ignore();
}

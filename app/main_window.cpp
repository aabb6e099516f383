// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "app/accessible_names.h"
#include "app/page_table.h"
#include "app/window_lock.h"
#include "build_settings.h"
#include "store/data_directory.h"
#include "ui/button.h"
#include "ui/dialogs.h"
#include "ui/dispatcher.h"
#include "ui/edit.h"
#include "ui/help.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "ui/placement.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>

namespace {

constexpr const char* HelpFileName = "quillbox.hlp";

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

TForm1::TForm1(QWidget* parent) : TForm1(std::make_unique<quillbox::store::DataDirectory>(), parent)
{
}

TForm1::TForm1(std::unique_ptr<quillbox::store::DataDirectory> directory, QWidget* parent)
    : QWidget(parent), Directory(std::move(directory))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quillbox"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(ui::face(font().family(), 13));
    setFixedSize(349, 229);
    move(202, 139);
    buildLogonPanel();
    ui::installHelpKey(this);
    // The panel's Help button and F1 reach the help file before the rest of the window exists.
    ui::setHelpFile(QLatin1String(HelpFileName));
}

TForm1::~TForm1()
{
    FormDestroy();
}

void TForm1::buildLogonPanel()
{
    Panel1 = ui::named(new QFrame(this), "Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setAutoFillBackground(true);
    // In place from the start: the panel is the first frame the user sees.
    Panel1->setGeometry(0, 0, 350, 229);
    ui::setHelpContext(Panel1, LogonPanelHelpContext);
    // What the panel hides is built once the panel is on the screen.
    Panel1->installEventFilter(this);

    Bevel1 = ui::named(new QFrame(Panel1), "Bevel1");
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(12, 10, 326, 92);
    Label2 = ui::placeLabel(Panel1, "Label2", QStringLiteral("Quillbox"), {24, 14, 220, 36});
    Label2->setFont(ui::face(QStringLiteral("Times New Roman"), 29, true));
    Label13 = ui::placeLabel(Panel1, "Label13", QStringLiteral("Version 2.0"), {26, 52, 120, 16});
    Label13->setFont(ui::face(QStringLiteral("Times New Roman"), 11, true));
    // Faces with taller lines than the ones the panel was laid out with (Nimbus Roman) get a
    // smaller size in the title's frame.
    ui::fitText(Label2, 29);
    ui::fitText(Label13, 11);
    Label3 = ui::placeLabel(Panel1, "Label3", QStringLiteral("Your handy pocket data utility"), {26, 72, 250, 20});
    Bevel2 = ui::named(new QFrame(Panel1), "Bevel2");
    Bevel2->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel2->setGeometry(288, 22, 34, 34);
    Image1 = ui::placeLabel(Bevel2, "Image1", {}, {2, 2, 30, 30});
    const QPixmap picture = emblem();
    Image1->setPixmap(picture);
    // The window shows the emblem on the desktop too, as the desktop entry's icon does.
    setWindowIcon(picture);
    Image1->setAccessibleName(QStringLiteral("Quillbox emblem"));

    Label12 = ui::placeLabel(Panel1, "Label12", QStringLiteral("Enter your password:"), {40, 112, 200, 18});
    Edit1 = ui::named(new ui::Edit(Panel1), "Edit1");
    Edit1->setGeometry(40, 132, 180, 24);
    Edit1->setPasswordMask();
    Label12->setBuddy(Edit1);
    // Whoever opens a new Quillbox has no other way to learn the password it was built with.
    FirstStartLabel = ui::placeLabel(Panel1, "FirstStartLabel", {}, {12, 158, 326, 16});
    FirstStartLabel->setFont(ui::face(font().family(), 10));
    FirstStartLabel->setWordWrap(true);
    FirstStartLabel->hide();

    BitBtn1 = ui::placeButton(Panel1, "BitBtn1", QStringLiteral("OK"), {24, 176, 92, 30}, ui::Button::Kind::Ok);
    BitBtn1->setToolTip(QStringLiteral("Enter Quillbox"));
    BitBtn2 = ui::placeButton(Panel1, "BitBtn2", QStringLiteral("&Exit"), {128, 176, 92, 30}, ui::Button::Kind::Close);
    BitBtn2->setToolTip(QStringLiteral("Quit Quillbox"));
    BitBtn3 = ui::placeButton(Panel1, "BitBtn3", QStringLiteral("&Help"), {232, 176, 92, 30}, ui::Button::Kind::Help);
    BitBtn3->setToolTip(QStringLiteral("Access Quillbox Help"));
    BitBtn1->makeDefault(this);
    ui::onClick(BitBtn1, [this] { BitBtn1Click(); });
    // Keys typed before the window is complete land in the password.
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TForm1::buildNotebook()
{
    TabbedNotebook1 = ui::named(new ui::Notebook(this), "TabbedNotebook1");
    TabbedNotebook1->setFont(ui::face(QStringLiteral("MS Sans Serif"), 11));
    TabbedNotebook1->setGeometry(0, 0, 345, 228);
    for (const quillbox::app::PageFacts& facts : quillbox::app::PageTable) {
        QWidget* page = TabbedNotebook1->addPage(QLatin1String(facts.caption));
        page->setFont(font());
        ui::setHelpContext(page, facts.helpContext);
    }
}

void TForm1::connectNavigation()
{
    TabbedNotebook1->onChange = [this](int newTab, bool& allowChange) { TabbedNotebook1Change(newTab, allowChange); };
    ui::connectHandler(TabbedNotebook1, &ui::Notebook::pageSelected, [this] { TabbedNotebook1Click(); });
    ui::connectHandler(TabbedNotebook1, &ui::Notebook::focusEntered, [this] { TabbedNotebook1Enter(); });
    for (const quillbox::app::PageFacts& page : quillbox::app::PageTable) {
        ui::Button* back = this->*page.back.member;
        back->setToolTip(QStringLiteral("Return to Logon Panel"));
        ui::onClick(back, [this] { ReturnBtnClick(); });
    }
}

void TForm1::completeStartUp()
{
    if (startUpComplete())
        return;
    // Each page in the folder of its subsystem; the order of building is the order of the Tab key.
    buildNotebook();
    buildCalendarPage();
    buildCalculatorPage();
    buildTextPages();
    buildPageTools();
    buildHistoryButtons();
    buildOptionsPage();
    connectNavigation();
    quillbox::app::describeForAssistiveTechnology(*this);
    Panel1->raise();
    FormCreate();
    // Behind the panel from the start, as after every lock: nothing of the notebook reaches the
    // keyboard or assistive technology before the first logon.
    quillbox::app::sealWindow(*this);
    ui::runHandler([this] { FormShow(); });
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
}

void TForm1::FormShow()
{
    // A settings load that fails is reported, and the logon panel still comes into place, so
    // that the user is never left with a window that only closes.
    ui::runHandler([this] { CheckOptions(); });
    showFirstStartHint();
    Panel1->move(0, 0);
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TForm1::showFirstStartHint()
{
    // A new password is in force from the next start only, so the hint stays for the whole run.
    // In a protected directory the settings hold no password, and the hint never shows.
    const bool builtIn = LogonPasswordKnown && LogonPassword == QString::fromUtf8(quillbox::build::DefaultPassword);
    // Behind the pages the password is told nowhere, not even to assistive technology.
    const QString hint = builtIn && !Panel1->isHidden()
                             ? QStringLiteral("First start: password %1. Change it on the Options page.")
                                   .arg(QString::fromUtf8(quillbox::build::DefaultPassword))
                             : QString();
    FirstStartLabel->setText(hint);
    FirstStartLabel->setVisible(!hint.isEmpty());
    // Read out with the password box too, where the focus is when the panel opens.
    FirstStartLabel->setAccessibleDescription(hint);
    Edit1->setAccessibleDescription(hint);
}

void TForm1::FormDestroy()
{
    MonthNames.reset();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel1 && event->type() == QEvent::Paint && !startUpComplete()) {
        // Posted during the panel's first paint, it runs once that frame is on the screen.
        QMetaObject::invokeMethod(this, &TForm1::completeStartUp, Qt::QueuedConnection);
    }
    // The panel stays watched: the first-start hint comes and goes with it.
    if (watched == Panel1 && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        showFirstStartHint();
    return QWidget::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closing keeps the page on show, as Return does. When that page cannot be saved, the error
    // is shown and the user chooses: close anyway and lose its changes, or stay (the default)
    // with nothing lost. Before the start-up is complete there is no page to keep.
    if (!startUpComplete()) {
        event->accept();
        return;
    }
    const auto closeAnyway = [this] {
        return ui::dialogs().question(
            QStringLiteral("The changes to the page %1 could not be saved. Close Quillbox anyway and lose them?")
                .arg(TabbedNotebook1->pageName(TabbedNotebook1->pageIndex())));
    };
    if (ui::runHandler([this] { SaveMemoBtnClick(); }) || closeAnyway())
        event->accept();
    else
        event->ignore();
}

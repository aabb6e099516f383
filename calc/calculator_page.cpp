// SPDX-License-Identifier: GPL-3.0-or-later
// calc/ — the calculator page: its keys build an expression in edtExpression, "=" and Enter
// replace it by its value (or, when it fails, say why and where), "SqRt" by the square root of the
// number it holds, "Clear" empties it.
#include "app/main_window.h"

#include "app/page_table.h"
#include "calc/calculator_text.h"
#include "calc/evaluator.h"
#include "ui/conversions.h"
#include "ui/dispatcher.h"
#include "ui/edit.h"
#include "ui/error.h"
#include "ui/notebook.h"
#include "ui/placement.h"
#include "ui/regional_settings.h"

#include <QAbstractButton>
#include <QLabel>

#include <algorithm>
#include <array>

#include <cstdint>
#include <string>

namespace {

namespace calc = quillbox::calc;

// The first 255 bytes of a text, never splitting a character: the edit's text as the page
// reads it, and the longest text a key leaves in the edit.
QString cutToTextLength(const QString& text)
{
    return ui::cutToBytes(text, calc::MaxTextLength);
}

// The decimal separator of the regional settings, "." when none is set. The conversions take a
// one-byte separator, so a separator outside ASCII gives "." too.
char decimalSeparator()
{
    const QString separator = ui::regionalSettings().decimalPoint();
    return separator.size() == 1 && separator.front().unicode() < 0x80 ? separator.front().toLatin1() : '.';
}

QString expressionText(const ui::Edit& edit)
{
    return cutToTextLength(edit.text());
}

// An expression that failed never shows a number: the edit keeps the text, the cursor goes to
// where the evaluation stopped, and the error box says why and where. The position counts the
// characters the user sees; the evaluator's counts bytes, the same for the ASCII it reads.
[[noreturn]] void refuseExpression(ui::Edit& edit, const QString& text, std::uint8_t errorPos)
{
    const QByteArray bytes = text.toUtf8();
    const auto stoppedAt = std::min<qsizetype>(errorPos - 1, bytes.size());
    const auto cursor = static_cast<int>(QString::fromUtf8(bytes.left(stoppedAt)).size());
    edit.setFocus(Qt::OtherFocusReason);
    edit.setCursorPosition(cursor);
    QString why;
    if (calc::ExprFailed) {
        // The evaluator's own words, without the full stop that the error box adds.
        why = QString::fromStdString(calc::ExprMessage);
        if (why.endsWith(QLatin1Char('.')))
            why.chop(1);
    } else {
        // The evaluator read a whole expression and stopped before the rest of the text.
        why = QStringLiteral("Error:  \"%1\" cannot follow a complete expression").arg(text.mid(cursor, 1));
    }
    throw ui::Error(QStringLiteral("%1, at position %2").arg(why).arg(cursor + 1));
}

// The keypad: four columns, five rows; Clear and SqRt each take two columns.
struct Key
{
    ui::Button* TForm1::*member;
    const char* name;
    const char* caption;
    int row, column, span;
};
constexpr std::array<Key, 18> Keys{{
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
constexpr int KeyWidth = 36, KeyHeight = 23, KeyGap = 2;

} // namespace

void TForm1::buildCalculatorPage()
{
    QWidget* page = TabbedNotebook1->page(CalculatorPage);
    edtExpression = ui::named(new ui::Edit(page), "edtExpression");
    edtExpression->setFont(ui::face(QStringLiteral("Times New Roman"), 13));
    edtExpression->setGeometry(4, 4, 264, 22);
    quillbox::app::placeReturnButton(*this, CalculatorPage, {276, 4, 60, 24});
    Button28->setFont(ui::face(QStringLiteral("Times New Roman"), 13));

    for (const Key& key : Keys) {
        ui::Button* control =
            ui::placeButton(page, key.name, QLatin1String(key.caption),
                            {4 + key.column * (KeyWidth + KeyGap), 30 + key.row * (KeyHeight + KeyGap),
                             key.span * KeyWidth + (key.span - 1) * KeyGap, KeyHeight});
        control->setFont(ui::face(QStringLiteral("Times New Roman"), 11));
        this->*key.member = control;
    }
    Label7 = ui::placeLabel(
        page, "Label7",
        QStringLiteral("Enter numbers by clicking on the buttons or by clicking on the window and typing in "
                       "your entries. Then click on the Equals(=), Clear or Square Root (SqRt) button.  "
                       "Press F1 for more information."),
        {160, 32, 176, 118});
    Label7->setFont(ui::face(QStringLiteral("Small Fonts"), 9));
    Label7->setWordWrap(true);
    Label7->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    for (QWidget* control : page->findChildren<QWidget*>())
        control->setStyleSheet(QStringLiteral("color: black"));
    const std::array<QWidget*, 20> tabOrder{
        edtExpression, btn3,       btn1,      btn4,      btn7,        btn2,     btn5,    btn8,     btn9,     btn6,
        btn0,          btnDecimal, btnEquals, btnDivide, btnMultiply, btnMinus, btnPlus, btnClear, Button28, Button17};
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    for (ui::Button* key : {btn0, btn1, btn2, btn3, btn4, btn5, btn6, btn7, btn8, btn9, btnDecimal, btnDivide,
                            btnMultiply, btnMinus, btnPlus})
        ui::onClick(key, [this, key] { btn1Click(key); });
    ui::onClick(btnEquals, [this] { btnEqualsClick(); });
    ui::onClick(btnClear, [this] { btnClearClick(); });
    ui::onClick(Button17, [this] { Button17Click(); });
    ui::connectHandler(edtExpression, &ui::Edit::keyPressed, [this](QChar key) { edtExpressionKeyPress(key); });
}

void TForm1::btn1Click(const QAbstractButton* Sender)
{
    addChar(Sender);
}

void TForm1::addChar(const QAbstractButton* Sender)
{
    edtExpression->setText(cutToTextLength(expressionText(*edtExpression) + Sender->text()));
}

void TForm1::btnEqualsClick()
{
    EvaluateExp(expressionText(*edtExpression));
}

void TForm1::edtExpressionKeyPress(QChar Key)
{
    if (Key == QChar(13))
        btnEqualsClick();
}

void TForm1::Button17Click()
{
    SqrtRequested = true;
    EvaluateExp(expressionText(*edtExpression));
}

void TForm1::btnClearClick()
{
    edtExpression->clear();
}

void TForm1::EvaluateExp(const QString& Text)
{
    const std::string text = Text.toStdString();
    const char separator = decimalSeparator();
    calc::CalcValue value;
    if (SqrtRequested) {
        // A text that is no number, an overflow or a negative number throws: the edit keeps its
        // text and the flag stays set for the next "=".
        value = calc::SquareRootOfText(text, separator);
        SqrtRequested = false;
    } else if (!text.empty()) {
        std::uint8_t errorPos = 0;
        calc::EvaluateExpression(text, value, errorPos);
        if (errorPos != 0)
            refuseExpression(*edtExpression, Text, errorPos);
    }
    edtExpression->setText(QString::fromStdString(calc::FormatResult(value, separator)));
}

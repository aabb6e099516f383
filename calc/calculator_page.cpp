// calc/ — the calculator page: its keys build an expression in edtExpression, "=" and Enter
// replace it by its value, "SqRt" by the square root of the number it holds, "Clear" empties it.
#include "app/main_window.h"

#include "calc/calculator_text.h"
#include "calc/evaluator.h"
#include "ui/conversions.h"
#include "ui/edit.h"
#include "ui/regional_settings.h"

#include <QAbstractButton>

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

} // namespace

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
    } else {
        // An error in the expression shows the value handed back, without a message.
        std::uint8_t errorPos = 0;
        calc::EvaluateExpression(text, value, errorPos);
    }
    edtExpression->setText(QString::fromStdString(calc::FormatResult(value, separator)));
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The calculator page on the real window: its keys, "=", Enter, "SqRt", "Clear", the 255-byte
// cut of the edit's text and the regional decimal separator.
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/notebook.h"
#include "ui/regional_settings.h"
#include "window_fixture.h"

#include <QApplication>

namespace {

// Fixture that logs on, turns to the calculator page and presses its keys with real mouse clicks.
class CalculatorPage : public WindowTest
{
protected:
    // The window after a logon, on the calculator page.
    TForm1& open()
    {
        TForm1& w = start();
        logOn();
        clickTab(TForm1::CalculatorPage);
        return w;
    }

    static void click(ui::Button* key) { QTest::mouseClick(key, Qt::LeftButton); }

    // Puts text into the edit and presses a key.
    QString resultOf(const QString& text, ui::Button* key)
    {
        // The text is set directly, so the key acts on exactly this text; the result is what the
        // edit shows after the click.
        form->edtExpression->setText(text);
        click(key);
        return form->edtExpression->text();
    }
};

TEST_F(CalculatorPage, KeysAppendTheirCaptionsAndAResultTakesTheNextKey)
{
    TForm1& w = open();
    for (ui::Button* key : {w.btn1, w.btnPlus, w.btn2})
        click(key);
    EXPECT_EQ(w.edtExpression->text(), "1+2");
    click(w.btnEquals);
    EXPECT_EQ(w.edtExpression->text(), "3");
    // A result stays in the edit and the next key appends to it: 3 followed by "*" gives "3*".
    click(w.btnMultiply);
    EXPECT_EQ(w.edtExpression->text(), "3*");

    click(w.btnClear);
    EXPECT_EQ(w.edtExpression->text(), "");
    // Each key appends its caption, so these fifteen clicks in order give the text checked below.
    for (ui::Button* key : {w.btn0, w.btn1, w.btn2, w.btn3, w.btn4, w.btn5, w.btn6, w.btn7, w.btn8, w.btn9,
                            w.btnDecimal, w.btnDivide, w.btnMultiply, w.btnMinus, w.btnPlus})
        click(key);
    EXPECT_EQ(w.edtExpression->text(), "0123456789./*-+");
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(CalculatorPage, EnterActsAsEqualsAndOtherTypedKeysGoIntoTheEdit)
{
    TForm1& w = open();
    QTest::keyClicks(w.edtExpression, "2+3*4");
    EXPECT_EQ(w.edtExpression->text(), "2+3*4");
    // Return and Enter both evaluate: 2+3*4 gives 14 by precedence, then /7 typed after it gives
    // 2, and the page does not change.
    QTest::keyClick(w.edtExpression, Qt::Key_Return);
    EXPECT_EQ(w.edtExpression->text(), "14");
    QTest::keyClicks(w.edtExpression, "/7");
    QTest::keyClick(w.edtExpression, Qt::Key_Enter);
    EXPECT_EQ(w.edtExpression->text(), "2");
    EXPECT_EQ(w.TabbedNotebook1->pageIndex(), TForm1::CalculatorPage);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(CalculatorPage, EqualsShowsTheValueOfAnExpressionWithoutAnError)
{
    TForm1& w = open();
    const struct
    {
        const char* text;
        const char* shown;
    } rows[] = {
        {"", "0"},        {"2+3*4", "14"}, {"2/3", "0.6666667"}, {"1.234568E7", "1.234568E7"}, {"sqrt(2)*sqrt(2)", "2"},
        {" 2 + 3 ", "5"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(resultOf(row.text, w.btnEquals), row.shown) << row.text;
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.errors.empty());
}

// An expression that fails never shows a number: the text stays, the cursor goes to where the
// evaluation stopped, and the error box gives the evaluator's message and that position.
TEST_F(CalculatorPage, AnExpressionThatFailsKeepsItsTextAndSaysWhyAndWhere)
{
    TForm1& w = open();
    // The cursor is left one before the reported position, which counts from 1: "10/0" leaves the
    // cursor at 4 and reports position 5.
    const struct
    {
        const char* text;
        int cursor;
        const char* message;
    } rows[] = {
        {"10/0", 4, "Error:  division by zero attempted, at position 5."},
        {"2^10", 1, "Error:  \"^\" cannot follow a complete expression, at position 2."},
        {"2*(3+4", 6, "Error:  end of expression encountered where \")\" was expected, at position 7."},
        {"1,000+1", 1, "Error:  \",\" cannot follow a complete expression, at position 2."},
        {"3 % 2", 2, "Error:  \"%\" cannot follow a complete expression, at position 3."},
        {"2 3", 2, "Error:  \"3\" cannot follow a complete expression, at position 3."},
        {"2+", 2, "Error:  end of expression encountered where term was expected, at position 3."},
        {"ln(0)", 5, "Error:  argument to \"LN\" is other than positive, at position 6."},
        {"abc", 3, "Error:  the function \"ABC\" is unrecognized, at position 4."},
        {"   ", 3, "Error:  end of expression encountered where simple expression expected, at position 4."},
    };
    for (const auto& row : rows) {
        dialogs.errors.clear();
        // The cursor is reset for each row so a position left by the last row cannot pass for this
        // one's.
        w.edtExpression->setCursorPosition(0);
        EXPECT_EQ(resultOf(row.text, w.btnEquals), row.text) << "no number shown";
        EXPECT_EQ(dialogs.errors, std::vector<QString>{row.message}) << row.text;
        EXPECT_EQ(w.edtExpression->cursorPosition(), row.cursor) << row.text;
        EXPECT_EQ(QApplication::focusWidget(), w.edtExpression) << row.text;
    }
    // Enter reports the same way, and a mended text then shows its value.
    dialogs.errors.clear();
    // "7/0" fails at its end, so Enter reports position 4, as "=" would.
    w.edtExpression->setText("7/0");
    QTest::keyClick(w.edtExpression, Qt::Key_Return);
    EXPECT_EQ(w.edtExpression->text(), "7/0");
    EXPECT_EQ(dialogs.errors, std::vector<QString>{"Error:  division by zero attempted, at position 4."});
    EXPECT_EQ(resultOf("7/2", w.btnEquals), "3.5");
}

TEST_F(CalculatorPage, AFailureOfTheArithmeticIsReportedAndTheTextStays)
{
    TForm1& w = open();
    // SIN(1E30) parses but fails in the arithmetic, which gives a different message, with no
    // position, and the text stays.
    EXPECT_EQ(resultOf("SIN(1E30)", w.btnEquals), "SIN(1E30)");
    EXPECT_EQ(dialogs.errors, std::vector<QString>{"Invalid floating point operation."});
}

TEST_F(CalculatorPage, SquareRootKeyShowsTheRootOfTheNumberInTheEdit)
{
    TForm1& w = open();
    const struct
    {
        const char* text;
        const char* shown;
    } rows[] = {{"16", "4"}, {"2", "1.414214"}, {" 2.25 ", "1.5"}, {"1E10", "100000"}, {".", "0"}, {"1e-50", "0"}};
    for (const auto& row : rows) {
        // Button17 reads the edit as one number, surrounding spaces allowed, and shows its root:
        // "16" gives 4, "1E10" gives 100000, "." reads as 0; SqrtRequested is false after each
        // success.
        EXPECT_EQ(resultOf(row.text, w.Button17), row.shown) << row.text;
        EXPECT_FALSE(w.SqrtRequested) << row.text;
    }
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(CalculatorPage, AFailedSquareRootKeepsTheTextAndTheFlagUntilARootSucceeds)
{
    TForm1& w = open();
    const QString refusal = "'2+2' is not a valid floating point value.";
    EXPECT_EQ(resultOf("2+2", w.Button17), "2+2");
    EXPECT_EQ(dialogs.errors, std::vector<QString>{refusal});
    // A refused root leaves SqrtRequested set, and while it is set, "=" takes the square-root path
    // and refuses "2+2" a second time.
    EXPECT_TRUE(w.SqrtRequested);

    click(w.btnEquals);
    EXPECT_EQ(w.edtExpression->text(), "2+2") << "the next \"=\" takes the square-root path again";
    EXPECT_EQ(dialogs.errors, (std::vector<QString>{refusal, refusal}));

    // Clear empties the edit only; the next successful root, 9 by Enter, clears the flag, and "="
    // then evaluates 2+2 as an expression.
    click(w.btnClear);
    EXPECT_EQ(w.edtExpression->text(), "");
    EXPECT_TRUE(w.SqrtRequested) << "Clear leaves the flag alone";
    QTest::keyClicks(w.edtExpression, "9");
    QTest::keyClick(w.edtExpression, Qt::Key_Return);
    EXPECT_EQ(w.edtExpression->text(), "3");
    EXPECT_FALSE(w.SqrtRequested);
    EXPECT_EQ(resultOf("2+2", w.btnEquals), "4");
    EXPECT_EQ(dialogs.errors.size(), 2u);
}

TEST_F(CalculatorPage, SquareRootOfANegativeOrTooLargeNumberIsReported)
{
    TForm1& w = open();
    const struct
    {
        const char* text;
        const char* error;
    } rows[] = {{"-4", "Invalid floating point operation."}, {"1E39", "Floating point overflow."}};
    for (const auto& row : rows) {
        // The flag is cleared before each row so each starts on the plain path; a negative number
        // gives an invalid-operation error, 1E39 an overflow, and both leave the flag set.
        w.SqrtRequested = false;
        dialogs.errors.clear();
        EXPECT_EQ(resultOf(row.text, w.Button17), row.text);
        EXPECT_EQ(dialogs.errors, std::vector<QString>{row.error}) << row.text;
        EXPECT_TRUE(w.SqrtRequested) << row.text;
    }
}

TEST_F(CalculatorPage, AKeyNeverTakesTheTextBeyond255BytesNorSplitsACharacter)
{
    TForm1& w = open();
    const QString x254(254, 'x');
    const struct
    {
        QString text;
        QString after;
    } rows[] = {
        {x254, x254 + "1"},
        {x254 + "x", x254 + "x"},
        {x254 + "xyz", x254 + "x"},
        // "é" takes two bytes: the text as read stops before it, so the key still fits.
        {x254 + "é", x254 + "1"},
        {QString(253, 'x') + "é", QString(253, 'x') + "é"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(resultOf(row.text, w.btn1), row.after) << row.text.size();
}

TEST_F(CalculatorPage, ResultsAndSquareRootsUseTheRegionalDecimalSeparator)
{
    // German settings make the comma the decimal separator for shown results and square roots.
    const ui::ScopedRegionalSettings german(QLocale(QLocale::German, QLocale::Germany));
    TForm1& w = open();
    EXPECT_EQ(resultOf("1/2", w.btnEquals), "0,5");
    // The evaluator reads only "." : a result written with a comma is refused where the comma stands.
    EXPECT_EQ(resultOf("0,5", w.btnEquals), "0,5");
    EXPECT_EQ(dialogs.errors,
              std::vector<QString>{"Error:  \",\" cannot follow a complete expression, at position 2."});
    dialogs.errors.clear();
    // The square-root key reads the comma form, so 0,25 gives 0,5, while 0.25 is refused under
    // these settings.
    EXPECT_EQ(resultOf("0,25", w.Button17), "0,5");
    EXPECT_EQ(resultOf("1/8", w.btnEquals), "0,125");
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(resultOf("0.25", w.Button17), "0.25");
    EXPECT_EQ(dialogs.errors, std::vector<QString>{"'0.25' is not a valid floating point value."});
}

TEST_F(CalculatorPage, TabOrderRunsFromTheEditThroughTheKeys)
{
    TForm1& w = open();
    w.edtExpression->setFocus();
    QStringList order{QApplication::focusWidget()->objectName()};
    // Nineteen presses of Tab from the edit record twenty focus names; the keys follow neither the
    // digits' order nor the order of their captions.
    for (int i = 0; i < 19; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(order,
              (QStringList{"edtExpression", "btn3",     "btn1",    "btn4",     "btn7",       "btn2",      "btn5",
                           "btn8",          "btn9",     "btn6",    "btn0",     "btnDecimal", "btnEquals", "btnDivide",
                           "btnMultiply",   "btnMinus", "btnPlus", "btnClear", "Button28",   "Button17"}));
}

TEST_F(CalculatorPage, ArrowKeysStayInTheEdit)
{
    TForm1& w = open();
    w.edtExpression->setFocus();
    QTest::keyClicks(w.edtExpression, "1+2");
    // Arrow keys, Up and Down included, move only within the edit: neither the page nor the focus
    // changes, and the text is untouched.
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}) {
        QTest::keyClick(w.edtExpression, key);
        EXPECT_EQ(w.TabbedNotebook1->pageIndex(), TForm1::CalculatorPage) << key;
        EXPECT_EQ(QApplication::focusWidget(), w.edtExpression) << key;
    }
    EXPECT_EQ(w.edtExpression->text(), "1+2");
}

} // namespace

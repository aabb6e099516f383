// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/memo.h"

#include "ui/error.h"

#include <QTextBlock>
#include <QTextCursor>

namespace ui {

// Edits made by the program set the changed flag by the memo's own rules, not as typing does.
class Memo::ProgrammaticChange
{
public:
    // The outer value is saved and put back by the destructor, so guards nest: replaceText called
    // inside another guarded edit leaves programmatic_ true until the outermost guard ends, and an
    // exception also restores it.
    explicit ProgrammaticChange(Memo& memo) : memo_(memo), outer_(memo.programmatic_) { memo.programmatic_ = true; }
    ~ProgrammaticChange() { memo_.programmatic_ = outer_; }
    ProgrammaticChange(const ProgrammaticChange&) = delete;
    ProgrammaticChange& operator=(const ProgrammaticChange&) = delete;

private:
    Memo& memo_;
    bool outer_;
};

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent)
{
    // Edits made under a ProgrammaticChange guard are ignored here; each such method sets or
    // clears changed_ itself.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!programmatic_)
            changed_ = true;
    });
}

int Memo::lineCount() const
{
    const QTextDocument* doc = document();
    const int blocks = doc->blockCount();
    // A document always has at least one block, and a last block of length 1 holds only its end
    // marker, the empty piece after a final break. "a\nb\n" has three blocks and counts two lines;
    // an empty text has one block and counts none.
    return doc->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

QString Memo::line(int index) const
{
    if (index < 0 || index >= lineCount())
        return {};
    return document()->findBlockByNumber(index).text();
}

QStringList Memo::lines() const
{
    QStringList result;
    const int count = lineCount();
    result.reserve(count);
    QTextBlock block = document()->firstBlock();
    for (int i = 0; i < count; ++i, block = block.next())
        result.append(block.text());
    return result;
}

void Memo::replaceText(const QString& text)
{
    ProgrammaticChange guard(*this);
    setPlainText(text);
}

void Memo::setLine(int index, const QString& text)
{
    if (index < 0 || index >= lineCount())
        return;
    ProgrammaticChange guard(*this);
    // The cursor starts at the line's first character, and selecting to EndOfBlock covers its text
    // but not its break, so the line keeps its place.
    QTextCursor cursor(document()->findBlockByNumber(index));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    changed_ = true;
}

void Memo::insertLine(int index, const QString& text)
{
    if (index >= lineCount()) {
        appendLine(text);
        return;
    }
    ProgrammaticChange guard(*this);
    QTextCursor cursor(document()->findBlockByNumber(qMax(index, 0)));
    // Text and a break inserted at a line's start push that line and all after it down by one.
    cursor.insertText(text + QLatin1Char('\n'));
    changed_ = true;
}

void Memo::appendLine(const QString& text)
{
    ProgrammaticChange guard(*this);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // A last line without its break gets one first, so that the new text is a line of its own.
    if (document()->lastBlock().length() > 1)
        cursor.insertText(QStringLiteral("\n"));
    cursor.insertText(text + QLatin1Char('\n'));
    changed_ = true;
}

void Memo::clearLines()
{
    replaceText({});
    changed_ = false;
}

namespace {

// The text of lines, each followed by a line break.
QString textOfLines(const QStringList& lines)
{
    QString text;
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 1;
    text.reserve(size);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace

void Memo::setLines(const QStringList& lines)
{
    replaceText(textOfLines(lines));
    changed_ = !lines.isEmpty();
}

void Memo::replaceLinesAsEdit(const QStringList& lines)
{
    // No guard here, so textChanged marks the memo changed as typing would; the edit block makes
    // the whole replacement a single undo step.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(textOfLines(lines));
    cursor.endEditBlock();
    cursor.movePosition(QTextCursor::Start);
    setTextCursor(cursor);
    changed_ = true;
}

int Memo::toDocumentPosition(int position) const
{
    // Line i starts at (its document position + i) when every break counts two; a position
    // between the two characters of a break falls after the break.
    int lineStart = 0;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        // A block's length counts its break, or the end marker on the last block, so lineEnd is
        // the counted position of the break. In "ab\ncd", counted 2 maps to 2, counted 3 and 4
        // (inside and after the break) both map to 3, and counted 5 maps to 4, after "c".
        const int lineEnd = lineStart + block.length() - 1; // position of the break
        // A position past the text falls into the last block and is clamped to the text's end.
        if (position <= lineEnd || !block.next().isValid())
            return block.position() + qBound(0, position - lineStart, block.length() - 1);
        if (position <= lineEnd + 2)
            return block.position() + block.length();
        lineStart = lineEnd + 2;
    }
    return 0;
}

int Memo::fromDocumentPosition(int position) const
{
    // A block's number equals the breaks before it, and each break adds one; document position 4
    // in "ab\ncd" lies in block 1 and counts as 5.
    return position + document()->findBlock(position).blockNumber();
}

int Memo::selStart() const
{
    return fromDocumentPosition(textCursor().selectionStart());
}

void Memo::setSelStart(int position)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(toDocumentPosition(position));
    setTextCursor(cursor);
}

int Memo::selLength() const
{
    const QTextCursor cursor = textCursor();
    // Both ends are converted, so each break inside the selection counts two.
    return fromDocumentPosition(cursor.selectionEnd()) - fromDocumentPosition(cursor.selectionStart());
}

void Memo::setSelLength(int length)
{
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    // Collapsing to the start first puts the anchor there; a negative length is taken as 0.
    cursor.setPosition(start);
    cursor.setPosition(toDocumentPosition(fromDocumentPosition(start) + qMax(length, 0)), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void Memo::focus()
{
    if (!isVisible() || !isEnabled())
        throw Error(QStringLiteral("Cannot focus a disabled or invisible window"));
    setFocus(Qt::OtherFocusReason);
}

} // namespace ui

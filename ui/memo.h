// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <QStringList>

namespace ui {

// A multi-line memo seen as a list of lines. Its counted lines leave out the empty piece after
// a final line break, so a text that ends with a break has as many lines as breaks and an
// empty text has none.
//
// The changed flag: typing or deleting sets it, appending a line sets it, emptying the memo
// clears it, and setChanged() sets it either way.
//
// Selection positions count characters of the text with every line break as two characters,
// as a carriage return and line feed would be.
class Memo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit Memo(QWidget* parent = nullptr);

    int lineCount() const;
    // Line i; an index past the last line gives an empty line.
    QString line(int index) const;
    QStringList lines() const;
    void setLine(int index, const QString& text);
    void insertLine(int index, const QString& text);
    void appendLine(const QString& text);
    void clearLines();
    // The copy rule: empties the memo, then appends each line followed by a line break. The
    // changed flag ends up set exactly when at least one line was copied.
    void setLines(const QStringList& lines);
    // Replaces the whole text by the lines, each followed by a line break, as one edit that Undo
    // takes back; like typing, it sets the changed flag.
    void replaceLinesAsEdit(const QStringList& lines);

    bool changed() const { return changed_; }
    void setChanged(bool changed) { changed_ = changed; }

    // Notes the text as the memo's file now holds it (just read or written), so that a text the
    // user did not edit since is never written back.
    void markStored() { stored_ = lines(); }
    bool editedSinceStored() const { return lines() != stored_; }

    int selStart() const;
    void setSelStart(int position);
    int selLength() const;
    void setSelLength(int length);

    // Gives the memo the keyboard focus; fails when it is not showing or is disabled.
    void focus();

private:
    class ProgrammaticChange;
    int toDocumentPosition(int position) const;
    int fromDocumentPosition(int position) const;
    void replaceText(const QString& text);

    bool changed_ = false;
    bool programmatic_ = false;
    QStringList stored_;
};

} // namespace ui

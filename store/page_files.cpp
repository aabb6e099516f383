// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "app/page_table.h"
#include "store/data_directory.h"
#include "store/line_cipher.h"
#include "ui/dispatcher.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "ui/placement.h"

#include <string>
#include <vector>

namespace {

using quillbox::store::DataDirectory;
using ByteLines = DataDirectory::ByteLines;

// The memo and data file of a text page; none for other pages.
const quillbox::app::TextPage* textPage(int page)
{
    if (page < 0 || page >= TForm1::PageCount || !quillbox::app::PageTable[page].isTextPage())
        return nullptr;
    return &quillbox::app::PageTable[page].text;
}

// TempMemo holds the bytes of a data file one character per byte, so that enciphered lines,
// which are no text, pass through it unchanged.
ByteLines bytesOf(const ui::Memo& memo)
{
    ByteLines lines;
    for (const QString& line : memo.lines())
        lines.push_back(line.toLatin1().toStdString());
    return lines;
}

void setBytes(ui::Memo& memo, const ByteLines& lines)
{
    QStringList text;
    text.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines)
        text.append(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
    memo.setLines(text);
}

} // namespace

void TForm1::buildTextPages()
{
    TempMemo = ui::placeMemo(this, "TempMemo", {10, 10, 240, 60});
    TempMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    TempMemo->setLines({QStringLiteral("TempMemo")});
    TempMemo->hide();

    for (int page = FirstTextPage; page <= LastTextPage; ++page) {
        const quillbox::app::TextPage& controls = quillbox::app::PageTable[page].text;
        QWidget* container = TabbedNotebook1->page(page);
        ui::Memo* memo = ui::placeMemo(container, controls.memo.name, {4, 4, 270, 148});
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        this->*controls.memo.member = memo;

        ui::Button* save =
            quillbox::app::placeButton(*this, container, controls.save, QStringLiteral("Save"), {280, 4, 56, 24});
        save->bindKey(QKeySequence(Qt::CTRL | Qt::Key_S), QStringLiteral("Save data on this page"));
        ui::onClick(save, [this] { SaveMemoBtnClick(); });
        quillbox::app::placeReturnButton(*this, page, {280, 124, 56, 26});
    }
}

ui::Memo* TForm1::pageMemo(int page) const
{
    const auto* entry = textPage(page);
    return entry ? this->*entry->memo.member : nullptr;
}

QString TForm1::pageFileName(int page) const
{
    return textPage(page) ? DataDirectory::pageFile(page - FirstTextPage) : QString();
}

QStringList TForm1::ReadTextLines(const QString& name)
{
    ReadDataFile(name);
    Encrypt(quillbox::store::Decipher);
    return DataDirectory::textOf(bytesOf(*TempMemo));
}

void TForm1::WriteTextLines(const QStringList& text, const QString& name, const QString& pageCaption)
{
    // Checked before TempMemo is touched: lines that would not read back exactly as they stand
    // are refused whole, and nothing is written.
    setBytes(*TempMemo, DataDirectory::storableLines(text, name, pageCaption));
    Encrypt(quillbox::store::Encipher);
    WriteDataFile(name, pageCaption);
}

void TForm1::Encrypt(unsigned char direction)
{
    ByteLines lines = bytesOf(*TempMemo);
    if (lines.empty())
        return;
    quillbox::store::encrypt(lines, direction);
    setBytes(*TempMemo, lines);
}

void TForm1::ReadDataFile(const QString& name)
{
    // Parsed whole before TempMemo is touched, so that a failed read leaves it as it was.
    // Either format is read, told apart by the file's first byte.
    setBytes(*TempMemo, Directory->readDataFile(name));
}

void TForm1::WriteDataFile(const QString& name, const QString& pageCaption)
{
    Directory->writeDataFile(name, bytesOf(*TempMemo), pageCaption);
}

void TForm1::LoadPageFile(int page)
{
    ui::Memo* memo = pageMemo(page);
    QStringList text;
    try {
        text = ReadTextLines(pageFileName(page));
    } catch (const quillbox::store::ProtectedFileError&) {
        // A protected file that does not open shows nothing of an earlier read. The page counts
        // as unchanged, so the file is only replaced once the user has typed new text and saved.
        memo->clearLines();
        memo->markStored();
        throw;
    }
    memo->setLines(text);
    memo->markStored();
}

void TForm1::SaveMemoBtnClick()
{
    const int page = TabbedNotebook1->pageIndex();
    ui::Memo* memo = pageMemo(page);
    if (!memo || !memo->changed())
        return;
    // A page only looked at is left exactly as its file holds it, whatever the file holds: the
    // memo may show less of it than the file has (lines cut, text after a zero byte).
    if (memo->editedSinceStored()) {
        WriteTextLines(memo->lines(), pageFileName(page), TabbedNotebook1->pageName(page));
        memo->markStored();
    }
    memo->setChanged(false);
}

#include "app/main_window.h"

#include "app/page_table.h"
#include "store/data_file.h"
#include "store/file_io.h"
#include "store/line_cipher.h"
#include "store/protected_directory.h"
#include "text/utf8.h"
#include "ui/dispatcher.h"
#include "ui/error.h"
#include "ui/memo.h"
#include "ui/notebook.h"
#include "ui/placement.h"

#include <string>
#include <vector>

namespace {

using ByteLines = std::vector<std::string>;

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

ByteLines utf8Lines(const QStringList& text)
{
    ByteLines lines;
    for (const QString& line : text)
        lines.push_back(line.toStdString());
    return lines;
}

QString saveRefusal(const quillbox::store::SaveCheck& check, const QString& pageName)
{
    using Problem = quillbox::store::SaveCheck::Problem;
    const QString line = QString::number(check.line + 1);
    switch (check.problem) {
    case Problem::LineTooLong:
        return QStringLiteral("Cannot save the page %1: its line %2 is longer than the 255 bytes a line can hold "
                              "(accented and non-Latin letters take two to four bytes each). Break it into shorter "
                              "lines, then save again")
            .arg(pageName, line);
    case Problem::UnstorableByte:
        return QStringLiteral("Cannot save the page %1: its line %2 holds a control character that cannot be "
                              "stored. Remove it, then save again")
            .arg(pageName, line);
    case Problem::FileTooLarge:
        return QStringLiteral("Cannot save the page %1: it holds more than 32K of text, which could not be read "
                              "back. Move some of it to another page, then save again")
            .arg(pageName);
    case Problem::None:
        break;
    }
    return {};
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
        save->setToolTip(QStringLiteral("Save data on this page"));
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
    const auto* entry = textPage(page);
    return entry ? QLatin1String(entry->fileName) : QString();
}

QStringList TForm1::ReadTextLines(const QString& name)
{
    ReadDataFile(name);
    Encrypt(quillbox::store::Decipher);
    QStringList text;
    for (const std::string& line : bytesOf(*TempMemo)) {
        // Lines that are no UTF-8 come from files written elsewhere in a single-byte code page;
        // they are read as such, so that the next save does not lose them.
        const std::string kept = quillbox::store::lineText(line);
        text.append(QString::fromUtf8(kept.data(), static_cast<qsizetype>(kept.size())));
    }
    return text;
}

void TForm1::WriteTextLines(const QStringList& text, const QString& name)
{
    ByteLines lines = utf8Lines(text);
    for (std::string& line : lines)
        line.resize(quillbox::text::utf8Prefix(line, quillbox::store::MaxLineBytes).size());
    setBytes(*TempMemo, lines);
    Encrypt(quillbox::store::Encipher);
    WriteDataFile(name);
}

quillbox::store::SaveCheck TForm1::CheckTextLines(const QStringList& lines)
{
    return quillbox::store::checkSave(utf8Lines(lines));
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
    setBytes(*TempMemo, quillbox::store::parseDataFile(Protection->read(name)));
}

void TForm1::WriteDataFile(const QString& name)
{
    Protection->write(name, quillbox::store::formatDataFile(bytesOf(*TempMemo)));
}

void TForm1::LoadPageFile(int page)
{
    QStringList text;
    try {
        text = ReadTextLines(pageFileName(page));
    } catch (const quillbox::store::ProtectedFileError&) {
        // A protected file that does not open shows nothing of an earlier read. The page counts
        // as unchanged, so the file is only replaced once the user has typed new text and saved.
        pageMemo(page)->clearLines();
        throw;
    }
    pageMemo(page)->setLines(text);
}

void TForm1::SaveMemoBtnClick()
{
    const int page = TabbedNotebook1->pageIndex();
    ui::Memo* memo = pageMemo(page);
    if (!memo || !memo->changed())
        return;
    // A page that would not read back exactly as it stands is refused whole; the user's text
    // stays on the page, still marked as changed.
    const auto check = CheckTextLines(memo->lines());
    if (!check.ok())
        throw ui::Error(saveRefusal(check, TabbedNotebook1->pageCaption(page)));
    WriteTextLines(memo->lines(), pageFileName(page));
    memo->setChanged(false);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// What each page of the notebook is, in one table indexed by page number: its caption as built,
// its own help context, the help context the notebook takes when it is selected and what
// selecting it does; for a text page also its memo and its buttons.
#pragma once

#include "app/main_window.h"

#include <QRect>
#include <QString>

#include <array>

namespace quillbox::app {

inline constexpr int TextPageCount = TForm1::LastTextPage - TForm1::FirstTextPage + 1;

struct NamedMemo
{
    ui::Memo* TForm1::*member;
    const char* name;
};

struct NamedButton
{
    ui::Button* TForm1::*member;
    const char* name;
};

// The controls of a text page; all null on the other pages.
struct TextPage
{
    NamedMemo memo;
    NamedButton save, find, sort, history;
};

// What selecting a page does once the notebook has taken the page's help context.
using PageSelection = void (*)(TForm1& window, int page);

struct PageFacts
{
    const char* caption;
    int helpContext;
    int selectedHelpContext;
    PageSelection select;
    // What leaving the page does once its text is saved; nothing when null.
    PageSelection leave;
    // The page's Return button, which locks the window behind the logon panel.
    NamedButton back;
    TextPage text;

    constexpr bool isTextPage() const { return text.memo.member != nullptr; }
};

extern const std::array<PageFacts, TForm1::PageCount> PageTable;

// Places a button of the table on a page and keeps it in its member.
ui::Button* placeButton(TForm1& window, QWidget* parent, const NamedButton& entry, const QString& caption,
                        QRect geometry);
// Places the Return button of a page on it.
ui::Button* placeReturnButton(TForm1& window, int page, QRect geometry);

} // namespace quillbox::app

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/page_table.h"

#include "ui/edit.h"
#include "ui/notebook.h"
#include "ui/placement.h"

namespace {

void focusCalendarEntry(TForm1& window, int)
{
    window.CalendarEdit->setFocus(Qt::OtherFocusReason);
}

void takeHelpContextOnly(TForm1&, int)
{
}

// A text page is read again from its file on every selection.
void loadPageFile(TForm1& window, int page)
{
    window.LoadPageFile(page);
}

void restoreDirections(TForm1& window, int)
{
    window.RestoreGenDirs();
}

// A mode left open would stay half on show over the next page: leaving cancels it, as Cancel does.
// Save and Cancel are on show exactly while a mode is open (OptionMode names the last one entered).
void cancelOpenMode(TForm1& window, int)
{
    if (!window.CancelButton->isHidden())
        window.CancelButtonClick();
}

using T = TForm1;

} // namespace

namespace quillbox::app {

// clang-format off
// Caption, own help context, help context when selected, what selecting and leaving do, Return button;
// for a text page: memo; Save, Find, Sort and History buttons (its data file and default tab name
// stand in the store, in the same page order).
const std::array<PageFacts, TForm1::PageCount> PageTable{{
    {"Calendar", 11, 11, focusCalendarEntry, nullptr, {&T::ReturnBtn, "ReturnBtn"}, {}},
    {"Calculator", 22, 22, takeHelpContextOnly, nullptr, {&T::Button28, "Button28"}, {}},
    {"Acc", 33, 33, loadPageFile, nullptr, {&T::Button14, "Button14"},
     {{&T::AccountsMemo, "AccountsMemo"},
      {&T::SaveMemoBtn, "SaveMemoBtn"}, {&T::FindButton, "FindButton"}, {&T::SortBtn, "SortBtn"},
      {&T::HistoryBtn, "HistoryBtn"}}},
    {"Phs", 33, 33, loadPageFile, nullptr, {&T::Button16, "Button16"},
     {{&T::PhonesMemo, "PhonesMemo"},
      {&T::Button4, "Button4"}, {&T::Button9, "Button9"}, {&T::Button32, "Button32"},
      {&T::Button40, "Button40"}}},
    {"Pass", 33, 33, loadPageFile, nullptr, {&T::Button20, "Button20"},
     {{&T::PasswordsMemo, "PasswordsMemo"},
      {&T::Button8, "Button8"}, {&T::Button11, "Button11"}, {&T::Button33, "Button33"},
      {&T::Button41, "Button41"}}},
    {"Add", 33, 33, loadPageFile, nullptr, {&T::Button22, "Button22"},
     {{&T::AddressMemo, "AddressMemo"},
      {&T::Button12, "Button12"}, {&T::Button13, "Button13"}, {&T::Button34, "Button34"},
      {&T::Button42, "Button42"}}},
    {"Dat", 33, 33, loadPageFile, nullptr, {&T::Button19, "Button19"},
     {{&T::DatesMemo, "DatesMemo"},
      {&T::Button15, "Button15"}, {&T::Button18, "Button18"}, {&T::Button35, "Button35"},
      {&T::Button43, "Button43"}}},
    {"TD", 33, 33, loadPageFile, nullptr, {&T::Button24, "Button24"},
     {{&T::MiscMemo, "MiscMemo"},
      {&T::Button10, "Button10"}, {&T::Button27, "Button27"}, {&T::Button36, "Button36"},
      {&T::Button44, "Button44"}}},
    {"Em", 55, 33, loadPageFile, nullptr, {&T::Button2, "Button2"},
     {{&T::Memo1, "Memo1"},
      {&T::Button1, "Button1"}, {&T::Button29, "Button29"}, {&T::Button37, "Button37"},
      {&T::Button45, "Button45"}}},
    {"Not", 66, 33, loadPageFile, nullptr, {&T::Button5, "Button5"},
     {{&T::Memo2, "Memo2"},
      {&T::Button3, "Button3"}, {&T::Button30, "Button30"}, {&T::Button38, "Button38"},
      {&T::Button46, "Button46"}}},
    {"Mis", 77, 33, loadPageFile, nullptr, {&T::Button7, "Button7"},
     {{&T::Memo3, "Memo3"},
      {&T::Button6, "Button6"}, {&T::Button31, "Button31"}, {&T::Button39, "Button39"},
      {&T::Button47, "Button47"}}},
    {"Options", 44, 44, restoreDirections, cancelOpenMode, {&T::ReturnButton, "ReturnButton"}, {}},
}};
// clang-format on

ui::Button* placeButton(TForm1& window, QWidget* parent, const NamedButton& entry, const QString& caption,
                        QRect geometry)
{
    ui::Button* control = ui::placeButton(parent, entry.name, caption, geometry);
    window.*entry.member = control;
    return control;
}

ui::Button* placeReturnButton(TForm1& window, int page, QRect geometry)
{
    return placeButton(window, window.TabbedNotebook1->page(page), PageTable[page].back, QStringLiteral("Return"),
                       geometry);
}

} // namespace quillbox::app

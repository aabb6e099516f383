// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/accessible_names.h"

#include "app/main_window.h"
#include "ui/accessibility.h"
#include "ui/memo.h"

#include <QLabel>

#include <array>

namespace {

// Controls named by what they are for.
struct AccessibleName
{
    // The object name the control is found by in the window.
    const char* control;
    const char* name;
};
// Each entry's control is looked up by object name on every call; a name the window lacks trips
// the assertion in child in a debug build.
constexpr std::array<AccessibleName, 13> Names{{
    {"Calendar1", "Month calendar"},
    {"Button25", "Previous month"},
    {"Button26", "Next month"},
    {"Button21", "Previous year"},
    {"Button23", "Next year"},
    {"edtExpression", "Expression"},
    {"CurrentPasswordEdit", "Current password"},
    {"PasswordEdit", "New password"},
    {"PasswordConfirmEdit", "Type the new password again"},
    {"TabsMemo", "Tab names"},
    {"ProtectionEdit", "New password"},
    {"ProtectionConfirmEdit", "Type the new password again"},
    {"FirstStartLabel", "Password of a first start"},
}};

// Edits named by the label beside them.
struct LabelBeside
{
    const char* label;
    const char* control;
};
// setBuddy ties the label to the edit, so the label's text names the edit for assistive technology
// and the label's mnemonic moves the focus to it.
constexpr std::array<LabelBeside, 1> Labels{{{"Label14", "CalendarEdit"}}};

// The scratch lists and the settings lines, which hold deciphered data.
constexpr std::array<const char*, 3> NeverShown{"TempMemo", "SecretMemo", "ListBox1"};

// One name is shared by the memo of every text page, FirstTextPage through LastTextPage inclusive.
const char* const PageTextName = "Page text";

// findChild searches all descendants, not only direct children. The default QWidget is enough for
// setAccessibleName; setBuddy needs QLabel.
template <typename Control = QWidget> Control& child(const TForm1& window, const char* name)
{
    auto* control = window.findChild<Control*>(QLatin1String(name));
    Q_ASSERT(control);
    return *control;
}

} // namespace

namespace quillbox::app {

void describeForAssistiveTechnology(TForm1& window)
{
    for (const AccessibleName& entry : Names)
        child(window, entry.control).setAccessibleName(QLatin1String(entry.name));
    for (const LabelBeside& entry : Labels)
        child<QLabel>(window, entry.label).setBuddy(&child(window, entry.control));
    // Both bounds are inclusive, so every text page gets the name.
    for (int page = TForm1::FirstTextPage; page <= TForm1::LastTextPage; ++page)
        window.pageMemo(page)->setAccessibleName(QLatin1String(PageTextName));
    for (const char* hidden : NeverShown)
        ui::hideFromAssistiveTechnology(&child(window, hidden));
}

} // namespace quillbox::app

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/font_dialog.h"

#include "ui/dialogs.h"

#include <QFontInfo>

namespace ui {

bool FontDialog::execute()
{
    auto chosen = dialogs().chooseFont(font_);
    if (!chosen)
        return false;
    // Face, style and size only: the window's fonts carry no effects.
    chosen->setUnderline(false);
    chosen->setStrikeOut(false);
    font_ = *chosen;
    return true;
}

QFont resolvedFont(const QFont& font)
{
    const QFontInfo shown(font);
    QFont resolved(shown.family(), shown.pointSize(), shown.weight(), shown.italic());
    // The style's own name picks the face the dialog lists, where weight and slant alone may not.
    resolved.setStyleName(shown.styleName());
    return resolved;
}

} // namespace ui

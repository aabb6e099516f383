#include "ui/font_dialog.h"

#include "ui/dialogs.h"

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

} // namespace ui

#include "ui/font_dialog.h"

#include "ui/dialogs.h"

namespace ui {

bool FontDialog::execute()
{
    const auto chosen = dialogs().chooseFont(font_);
    if (chosen)
        font_ = *chosen;
    return chosen.has_value();
}

} // namespace ui

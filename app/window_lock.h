// SPDX-License-Identifier: GPL-3.0-or-later
// What a locked window must not hand out. While the logon panel is up, nothing of the data
// behind it may be reached: no open box or dialog to work with (the find dialog would still
// answer whether a text is on the page), no text of ours left on the clipboard or in the X
// primary selection, no key that reaches the notebook, and nothing of the notebook, the tab
// names' list or the find dialog (page text, tab captions, a mode's fields, the find text) read
// out to assistive technology, which in Qt reaches hidden widgets too.
#pragma once

class TForm1;

namespace quillbox::app {

// Closes every open menu, every modal box and dialog, the innermost first, and the find dialog,
// each as Escape or its Cancel would. Returns whether anything was open.
bool closeDialogs(TForm1& window);

// Seals the window as it locks: selections dropped, our text taken off the clipboard and the
// primary selection (what another program put there stays), the password boxes of the Options
// page emptied, and in a protected directory the find text too, the notebook hidden and disabled,
// the tab names' list disabled, and both out of the accessible tree together with the find
// dialog. The logon panel is not touched.
void sealWindow(TForm1& window);

// Undoes sealWindow once a logon succeeds: the notebook is back on show, on the page it was on,
// in the focus chain and in the accessible tree. The focus is left to the caller.
void unsealWindow(TForm1& window);

} // namespace quillbox::app

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class TForm1;

namespace quillbox::app {

// Names for assistive technology every control of the window whose caption or text does not
// say what it is, and keeps the controls that are never shown away from it. Called once the
// controls are built.
void describeForAssistiveTechnology(TForm1& window);

} // namespace quillbox::app

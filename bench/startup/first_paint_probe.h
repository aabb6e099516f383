// SPDX-License-Identifier: GPL-3.0-or-later
// The probe that ends a start-up measurement: linked into a program, it watches for the first
// paint of one widget (named by the program that links it). Once that frame is done it writes
// the monotonic clock in nanoseconds to standard output, once more when the program is next idle,
// and then ends the process on the spot, so that the launcher sees the moment of the first frame,
// the moment the start-up is over and the peak memory of the whole start-up.
#pragma once

namespace quillbox::bench {

// Installs the probe on the application object; call it once the object exists.
void watchFirstPaint(const char* widgetName);

} // namespace quillbox::bench

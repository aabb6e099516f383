// The probe that ends a start-up measurement: linked into a program, it watches for the first
// paint of one widget (named by the program that links it), and once that paint is done it writes
// the monotonic clock in nanoseconds to standard output and ends the process on the spot, so
// that the launcher sees the moment of the first frame and the peak memory up to it.
#pragma once

namespace quillbox::bench {

// Installs the probe on the application object; call it once the object exists.
void watchFirstPaint(const char* widgetName);

} // namespace quillbox::bench

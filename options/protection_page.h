// Protecting the data files from the Options page.
#pragma once

class TForm1;

namespace quillbox::options {

// Save in the protection mode: protects or unprotects the directory with the password typed.
// Returns whether the mode is done; a wrong password leaves it open for another try.
bool saveProtection(TForm1& w);

} // namespace quillbox::options

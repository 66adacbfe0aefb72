// A file name as the program holds it (CP437) and as the host stores it.
#pragma once

#include <string>
#include <string_view>

namespace console {

// The UTF-8 name in the current directory for a CP437 file name: every character
// becomes its PC glyph, except "/" and NUL, which become "_", so the name is never a path.
std::string HostFileName(std::string_view cp437Name);

}  // namespace console

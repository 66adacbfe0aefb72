// Writing all of a byte string to a file descriptor, for every host on a POSIX system.
#pragma once

#include <string_view>

namespace console::posix {

// Writes until every byte is out, going on after an interrupted write; false when
// the descriptor refuses them.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace console::posix

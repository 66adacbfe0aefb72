// The classes of key codes both field editors judge codes by.
#pragma once

#include <cstdint>

#include "key_codes.h"

namespace appgen {

inline bool IsDigit(std::uint8_t code) { return code >= '0' && code <= '9'; }

// Ctrl-S and Alt-S save (and so does Alt-R, whose scan code is Ctrl-S's code); Esc leaves.
inline bool IsSaveOrExitKey(std::uint8_t code) {
  return code == console::kKeyCtrlS || code == console::kKeyEscape || code == console::kScanAltS;
}

}  // namespace appgen

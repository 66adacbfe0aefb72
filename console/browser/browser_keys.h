// A key of the page's keyboard events as the program gets it. Positions decide where the
// PC's code is positional (KeyboardEvent.code, through the key-position table); the
// character typed decides the rest (KeyboardEvent.key).
#pragma once

#include <optional>
#include <string_view>

#include "console_host.h"
#include "pc_keyboard.h"

namespace console::browser {

struct PageKey {
  std::string_view code;   // KeyboardEvent.code
  char32_t character = 0;  // what KeyboardEvent.key types, 0 for a named key
  Modifiers modifiers = 0;
  bool numLock = false;
};

struct KeyOutcome {
  enum class Kind { Nothing, Key, Break };
  Kind kind = Kind::Nothing;
  PcKey key{};
  friend bool operator==(const KeyOutcome&, const KeyOutcome&) = default;
};

KeyOutcome TranslatePageKey(const PageKey& pageKey);

}  // namespace console::browser

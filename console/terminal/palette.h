// The PC's 16 colours and blink as SGR parameters, sent as changes from what the
// terminal already has.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "screen.h"

namespace console::terminal {

// clang-format off
enum class ColourScheme {
  Standard16,  // the terminal's 16 colours, bright foregrounds as SGR 90-97
  Linux16,     // the Linux console: bright foregrounds as bold, since its 90-97 set bold for good
  TrueColour,  // the exact VGA palette as 24-bit colour
};
// clang-format on

// From TERM and COLORTERM (either may be null).
ColourScheme ChooseColourScheme(const char* term, const char* colorterm);

// The SGR sequence that turns `from` into `to`; empty when they are equal. An empty
// `from` (the terminal's state is not known) resets first and sets everything.
std::string AttributeChange(std::optional<Attribute> from, Attribute to, ColourScheme scheme);

}  // namespace console::terminal

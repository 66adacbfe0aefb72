// The PC's 16 colours and blink as SGR parameters, sent as changes from what the
// terminal already has.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "screen.h"
#include "terminal_profile.h"

namespace console::ansi {

// The SGR sequence that turns `from` into `to`; empty when they are equal. An empty
// `from` (the terminal's state is not known) resets first and sets everything.
std::string AttributeChange(std::optional<Attribute> from, Attribute to, ColourScheme scheme);

}  // namespace console::ansi

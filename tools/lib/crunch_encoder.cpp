#include "crunch_encoder.h"

namespace picture_tools {

// Placeholder until the encoder lands.
std::vector<std::uint8_t> EncodeCrunchedImage(const std::vector<console::Cell>&, console::Cell) { return {}; }

}  // namespace picture_tools

#include "crunched_image.h"

namespace console {

// Placeholder until the decoder lands: draws nothing.
void DrawCrunchedImage(const std::uint8_t*, ScreenImage&, std::uint16_t) {}

}  // namespace console

#include "generator.h"

namespace appgen {

// Placeholder until the application file writer lands.
void Generator::BuildFileName(std::int16_t, std::int16_t) {}

void Generator::SaveApplication() { ShowExitScreen(); }

}  // namespace appgen

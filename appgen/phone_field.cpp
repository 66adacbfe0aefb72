#include "generator.h"

namespace appgen {

// Placeholder until the phone field editor lands: reads keys up to Enter.
void Generator::EditPhoneField(std::int16_t startCol, std::int16_t nextCol, std::int16_t nextRow) {
  EditTextField(startCol, 12, nextCol, nextRow);
}

}  // namespace appgen

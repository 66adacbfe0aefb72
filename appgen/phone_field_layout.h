// The cells of a phone-number field, by offset from its first cell: three, three and
// four digit cells around two separators, then the cell the cursor rests on once the
// tenth digit is in.
#pragma once

#include <cstdint>

namespace appgen {

constexpr std::int16_t kFirstSeparatorOffset = 3;
constexpr std::int16_t kSecondSeparatorOffset = 7;
constexpr std::int16_t kClosingOffset = 12;
constexpr std::int16_t kPhoneFieldCells = 12;  // the digits and separators, not the closing cell

}  // namespace appgen

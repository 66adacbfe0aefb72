// The seven application forms as constant data: each kind's picture, file base name,
// menu label and the order in which its fields are edited.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "crunched_image.h"
#include "generator.h"
#include "phone_field_layout.h"

namespace appgen {

// The arguments of EditTextField, and whether the field takes capitals only.
struct TextFieldSpec {
  std::int16_t startCol = 0;
  std::int16_t maxLen = 0;
  std::int16_t nextCol = 0;
  std::int16_t nextRow = 0;
  bool capitalsOnly = false;
};

// The arguments of EditPhoneField; the field always spans kPhoneFieldCells cells.
struct PhoneFieldSpec {
  std::int16_t startCol = 0;
  std::int16_t nextCol = 0;
  std::int16_t nextRow = 0;
};

// A field holds no row: it is edited on the row the previous field left the cursor on.
using FieldSpec = std::variant<TextFieldSpec, PhoneFieldSpec>;

struct FormDefinition {
  ApplicationKind kind;
  std::int16_t menuRow;  // MenuRowOf(kind)
  const console::CrunchedImage& picture;
  std::string_view baseFileName;
  std::string_view menuLabel;  // the kind's row of the menu, as its highlight writes it
  bool writesVoiceSeparators;
  std::span<const FieldSpec> fieldSequence;
};

// Where every walk over a form's fields starts: the "Handle" field.
constexpr std::uint8_t kFirstFieldCol = 11;
constexpr std::uint8_t kFirstFieldRow = 4;

// The "2-Letter Abbreviation" field, the same in every form: saving names the file after its two cells.
constexpr std::int16_t kAbbreviationCol = 26;
constexpr std::int16_t kAbbreviationRow = 5;

// The "Voice #" field, the same in every form, and the separators that RunForm writes
// over the pictures that leave them out.
constexpr std::int16_t kVoiceCol = 12;
constexpr std::int16_t kVoiceRow = 8;
constexpr std::uint8_t kVoiceSeparatorsCol = kVoiceCol + kFirstSeparatorOffset;
constexpr std::uint8_t kVoiceSeparatorsRow = kVoiceRow;
constexpr std::string_view kVoiceSeparators = "\x2E\xF9\xF9\xF9\x2E";  // ".∙∙∙."

// Indexed by ApplicationKind.
extern const std::array<FormDefinition, kKindCount> FormCatalogue;

inline const FormDefinition& FormOf(ApplicationKind kind) { return FormCatalogue[static_cast<std::size_t>(kind)]; }

}  // namespace appgen

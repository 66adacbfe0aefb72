#include <variant>

#include "colours.h"
#include "form_catalogue.h"
#include "generator.h"

namespace appgen {
namespace {

constexpr std::uint8_t kSeparatorColour = console::kDarkGrey;  // like the picture's separators

void EditField(Generator& generator, const TextFieldSpec& field) {
  // Only the abbreviation is forced to capitals: it becomes the file name's prefix.
  if (field.capitalsOnly) generator.UpperOnly = true;
  generator.EditTextField(field.startCol, field.maxLen, field.nextCol, field.nextRow);
  if (field.capitalsOnly) generator.UpperOnly = false;
}

void EditField(Generator& generator, const PhoneFieldSpec& field) {
  generator.EditPhoneField(field.startCol, field.nextCol, field.nextRow);
}

void WriteVoiceSeparators(console::Console& screen) {
  screen.GotoXY(kVoiceSeparatorsCol, kVoiceSeparatorsRow);
  screen.SetColors(kSeparatorColour, console::kBlack);
  screen.WriteText(kVoiceSeparators);
}

}  // namespace

void Generator::RunForm(ApplicationKind kind) {
  const FormDefinition& form = FormOf(kind);
  ApplicationFileName = form.baseFileName;
  Screen.ClearScreen();
  console::DrawCrunchedImage(form.picture.bytes, Screen.VisiblePage, form.picture.length);
  if (form.writesVoiceSeparators) WriteVoiceSeparators(Screen);
  // The form keeps no values of its own: each pass edits whatever the screen shows.
  for (;;) {
    Screen.GotoXY(kFirstFieldCol, kFirstFieldRow);
    for (const FieldSpec& step : form.fieldSequence) {
      std::visit([this](const auto& field) { EditField(*this, field); }, step);
    }
  }
}

}  // namespace appgen

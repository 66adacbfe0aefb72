/*
 * Builds the constant table of forms that the menu and the form runner read. Each form's field
 * sequence is joined at compile time from a common head, a middle for its layout and a common
 * tail. A field carries only the row on which its successor is edited, so order and nextRow values
 * depend on each other: adding, moving or dropping a field means correcting the nextRow of the one
 * before it.
 */
#include "form_catalogue.h"

#include <algorithm>

#include "pictures/ansi_form.h"
#include "pictures/coder_form.h"
#include "pictures/courier_form.h"
#include "pictures/dist_form.h"
#include "pictures/mod_form.h"
#include "pictures/rip_form.h"
#include "pictures/vga_form.h"

namespace appgen {
namespace {

// nextCol only parks the cursor: the next editor keeps the row but moves to its own startCol, so
// it is nextRow that places the next field.
constexpr FieldSpec Text(std::int16_t startCol, std::int16_t maxLen, std::int16_t nextCol, std::int16_t nextRow) {
  return TextFieldSpec{startCol, maxLen, nextCol, nextRow, false};
}
constexpr FieldSpec Capitals(std::int16_t startCol, std::int16_t maxLen, std::int16_t nextCol, std::int16_t nextRow) {
  return TextFieldSpec{startCol, maxLen, nextCol, nextRow, true};
}
constexpr FieldSpec Phone(std::int16_t startCol, std::int16_t nextCol, std::int16_t nextRow) {
  return PhoneFieldSpec{startCol, nextCol, nextRow};
}

template <std::size_t Head, std::size_t Middle, std::size_t Tail>
constexpr std::array<FieldSpec, Head + Middle + Tail> Join(const std::array<FieldSpec, Head>& head,
                                                           const std::array<FieldSpec, Middle>& middle,
                                                           const std::array<FieldSpec, Tail>& tail) {
  // The size is the sum of the parts, 8 + 8 + 16 = 32 for ANSi, so the three copies replace every
  // default element.
  std::array<FieldSpec, Head + Middle + Tail> sequence{};
  auto out = std::copy(head.begin(), head.end(), sequence.begin());
  out = std::copy(middle.begin(), middle.end(), out);
  std::copy(tail.begin(), tail.end(), out);
  return sequence;
}

// The left block's first eight fields; only the row after "Past Affiliations" differs.
constexpr std::array<FieldSpec, 8> CommonHead(std::int16_t rowAfterPastAffiliations) {
  // The walk enters on row 4 and each nextRow leads one row down, which puts the eight fields on
  // rows 4 to 11.
  return {Text(kFirstFieldCol, 21, 1, kAbbreviationRow),
          Capitals(kAbbreviationCol, 2, 15, 6),
          Text(15, 14, 14, 7),
          Text(14, 14, kVoiceCol, kVoiceRow),
          Phone(kVoiceCol, 11, 9),
          Phone(11, 21, 10),
          Text(10, 2, 18, 11),
          Text(22, 17, 1, rowAfterPastAffiliations)};
}

// The right block: member references, board references with their area codes, comments.
// clang-format off
constexpr std::array<FieldSpec, 16> kCommonTail = {
    Text(49, 19, 1, 6),  Text(49, 19, 2, 7),  Text(49, 19, 2, 10), Text(49, 19, 2, 10),
    Text(71, 3, 2, 11),  Text(49, 19, 2, 11), Text(71, 3, 2, 12),  Text(49, 19, 2, 12),
    Text(71, 3, 2, 15),  Text(49, 29, 1, 16), Text(49, 29, 1, 17), Text(49, 29, 1, 18),
    Text(49, 29, 1, 19), Text(49, 29, 1, 20), Text(49, 29, 1, 21), Text(49, 29, 1, 22)};

// The row of the first middle field, which the head's last field has to lead to.
constexpr std::int16_t kUsualRowAfterHead = 13;
constexpr std::int16_t kCourierRowAfterHead = 14;

// ANSi, VGA, RiP and MoD share one layout; the labels of "ANSi" are a letter longer.
constexpr std::array<FieldSpec, 8> ArtistMiddle(std::int16_t kindWordExtra) {
  // Entered on row 13, these fields fall on rows 13, 14, 15, 16, 18, 20, 21 and 22. The last
  // nextRow, 5, goes back up to the right block's first row, so every middle has to end with it.
  // With kindWordExtra 1 the second to fourth fields start at columns 23, 37 and 34.
  return {Text(18, 4, 23, 14),
          Text(static_cast<std::int16_t>(22 + kindWordExtra), 13, 33, 15),
          Text(static_cast<std::int16_t>(36 + kindWordExtra), 2, 1, 16),
          Text(static_cast<std::int16_t>(33 + kindWordExtra), 7, 1, 18),
          Text(4, 12, 1, 20),
          Text(18, 17, 1, 21),
          Text(18, 11, 1, 22),
          Text(15, 16, 1, 5)};
}
// clang-format on

constexpr std::array<FieldSpec, 8> kCoderMiddle = {Text(17, 4, 23, 14), Text(19, 13, 33, 15), Text(28, 14, 1, 16),
                                                   Text(36, 7, 1, 18),  Text(4, 25, 1, 20),   Text(18, 17, 1, 21),
                                                   Text(18, 11, 1, 22), Text(15, 16, 1, 5)};

// Entered one row lower than the other middles: rows 14, 15, 16, 17, 20, 21 and 22, then up to 5.
constexpr std::array<FieldSpec, 7> kCourierMiddle = {Text(21, 4, 23, 15), Text(23, 13, 33, 16), Text(15, 21, 1, 17),
                                                     Text(4, 32, 1, 20),  Text(18, 17, 1, 21),  Text(18, 11, 1, 22),
                                                     Text(15, 16, 1, 5)};

// clang-format off
constexpr std::array<FieldSpec, 10> kDistMiddle = {
    Text(15, 24, 23, 14), Text(17, 11, 33, 15), Phone(17, 26, 16),  Text(21, 13, 1, 17), Text(20, 3, 1, 18),
    Text(23, 15, 1, 19),  Text(9, 19, 1, 20),   Text(18, 8, 1, 21), Text(13, 24, 1, 22), Text(26, 18, 1, 5)};
// clang-format on

constexpr auto kAnsiFields = Join(CommonHead(kUsualRowAfterHead), ArtistMiddle(1), kCommonTail);
// VGA, RiP and MoD share this array, so a change here alters all three forms.
constexpr auto kArtistFields = Join(CommonHead(kUsualRowAfterHead), ArtistMiddle(0), kCommonTail);
constexpr auto kCoderFields = Join(CommonHead(kUsualRowAfterHead), kCoderMiddle, kCommonTail);
constexpr auto kCourierFields = Join(CommonHead(kCourierRowAfterHead), kCourierMiddle, kCommonTail);
constexpr auto kDistFields = Join(CommonHead(kUsualRowAfterHead), kDistMiddle, kCommonTail);

// The definition refers to its picture and fields without owning them, so both must last as long
// as the table. The menu row follows from the kind: Courier, at 5, gets 18 + 5 = 23.
constexpr FormDefinition Form(ApplicationKind kind, const console::CrunchedImage& picture,
                              std::string_view baseFileName, std::string_view menuLabel, bool writesVoiceSeparators,
                              std::span<const FieldSpec> fieldSequence) {
  return {kind, MenuRowOf(kind), picture, baseFileName, menuLabel, writesVoiceSeparators, fieldSequence};
}

// Labels are padded on the left to twelve characters, so they all end in the same column.
constexpr std::array<FormDefinition, kKindCount> kForms = {{
    Form(ApplicationKind::ANSi, form_pictures::AnsiForm, "ANSi.APP", "    ANSi.APP", false, kAnsiFields),
    Form(ApplicationKind::VGA, form_pictures::VgaForm, "VGA.APP", "     VGA.APP", false, kArtistFields),
    Form(ApplicationKind::RiP, form_pictures::RipForm, "RiP.APP", "     RiP.APP", true, kArtistFields),
    Form(ApplicationKind::CoDER, form_pictures::CoderForm, "CoDER.app", "   CoDER.APP", true, kCoderFields),
    Form(ApplicationKind::MoD, form_pictures::ModForm, "MoD.APP", "     MoD.APP", true, kArtistFields),
    Form(ApplicationKind::Courier, form_pictures::CourierForm, "CoUR.APP", " CoURiER.APP", true, kCourierFields),
    Form(ApplicationKind::DiST, form_pictures::DistForm, "DiST.APP", "    DiST.APP", true, kDistFields),
}};

// FormOf indexes by kind without a check, so an entry out of place would give a menu row another
// kind's label and form.
constexpr bool EachFormAtItsKind() {
  for (std::size_t at = 0; at < kForms.size(); ++at)
    if (kForms[at].kind != static_cast<ApplicationKind>(at)) return false;
  return true;
}
static_assert(EachFormAtItsKind(), "the catalogue is indexed by ApplicationKind");

}  // namespace

constinit const std::array<FormDefinition, kKindCount> FormCatalogue = kForms;

}  // namespace appgen

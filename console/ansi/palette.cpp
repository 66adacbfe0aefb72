/*
 * Compares the old and new attribute part by part and joins only the parameters that differ into
 * one SGR sequence. AttributeChange drives it: it first decides whether the old state can be built
 * upon or must be reset, then appends foreground, background and blink in that order. The helpers
 * append to one shared string and keep no state between calls, so the result is right only if
 * `from` is what the terminal really has.
 */
#include "palette.h"

#include <array>
#include <cstdint>

#include "ansi_colour_order.h"
#include "control_sequences.h"
#include "vga_palette.h"

namespace console::ansi {

namespace {

constexpr int kBrightBit = 8;
constexpr int kForegroundBase = 30;
constexpr int kBrightForegroundBase = 90;
constexpr int kBackgroundBase = 40;
constexpr std::string_view kResetParameter = "0";
constexpr std::string_view kBoldParameter = "1";
constexpr std::string_view kNormalIntensityParameter = "22";
constexpr std::string_view kBlinkParameter = "5";
constexpr std::string_view kNoBlinkParameter = "25";
constexpr std::string_view kTrueForeground = "38;2;";
constexpr std::string_view kTrueBackground = "48;2;";

void AddParameter(std::string& parameters, std::string_view parameter) {
  if (!parameters.empty()) parameters += ';';
  parameters += parameter;
}

// `colour` indexes the palette directly, bright bit included, whereas AnsiColour masks that bit
// off.
std::string TrueColour(std::string_view prefix, int colour) {
  const Rgb rgb = kVgaPalette[static_cast<std::size_t>(colour)];
  return std::string(prefix) + std::to_string(rgb.red) + ';' + std::to_string(rgb.green) + ';' +
         std::to_string(rgb.blue);
}

// The ANSI number of the colour without its bright bit: 30 + it, 40 + it, 90 + it.
int AnsiColour(int colour) { return SwapPcAndAnsiColourOrder(colour & 7); }

// A bright foreground by 90-97, or by bold where only the bit changes; a normal one
// after a bright one needs 22 first, as 30-37 keep the bit.
void AddBrightBitForeground(std::string& parameters, std::optional<int> from, int to) {
  // From bright red to normal red this gives 22 alone, from normal to bright red 1 alone, and from
  // bright red to normal green 22;32.
  const bool bright = (to & kBrightBit) != 0;
  const bool wasBright = from && ((*from & kBrightBit) != 0);
  const bool sameColour = from && AnsiColour(*from) == AnsiColour(to);
  if (bright) {
    if (sameColour)
      AddParameter(parameters, kBoldParameter);
    else
      AddParameter(parameters, std::to_string(kBrightForegroundBase + AnsiColour(to)));
    return;
  }
  if (wasBright) AddParameter(parameters, kNormalIntensityParameter);
  if (!sameColour) AddParameter(parameters, std::to_string(kForegroundBase + AnsiColour(to)));
}

void AddForeground(std::string& parameters, std::optional<int> from, int to, ColourScheme scheme) {
  switch (scheme) {
    case ColourScheme::TrueColour: AddParameter(parameters, TrueColour(kTrueForeground, to)); return;
    // Bright and normal are separate colour numbers here, so the old foreground doesn't matter and
    // no intensity parameter is needed.
    case ColourScheme::Standard16: {
      const int base = (to & kBrightBit) ? kBrightForegroundBase : kForegroundBase;
      AddParameter(parameters, std::to_string(base + AnsiColour(to)));
      return;
    }
    case ColourScheme::BoldForBright16:
    case ColourScheme::AnsiSys16: {
      const bool bright = (to & kBrightBit) != 0;
      const bool wasBright = from && ((*from & kBrightBit) != 0);
      // Intensity and colour change independently: bright red to bright green sends just 32, since
      // bold stays on. With `from` empty the reset has already cleared bold, so a normal colour
      // needs no 22.
      if (!from || bright != wasBright) {
        if (bright)
          AddParameter(parameters, kBoldParameter);
        else if (from)
          AddParameter(parameters, kNormalIntensityParameter);
      }
      if (!from || AnsiColour(*from) != AnsiColour(to))
        AddParameter(parameters, std::to_string(kForegroundBase + AnsiColour(to)));
      return;
    }
    case ColourScheme::BrightBit16: AddBrightBitForeground(parameters, from, to); return;
  }
}

void AddBackground(std::string& parameters, int to, ColourScheme scheme) {
  if (scheme == ColourScheme::TrueColour)
    AddParameter(parameters, TrueColour(kTrueBackground, to));
  else
    AddParameter(parameters, std::to_string(kBackgroundBase + AnsiColour(to)));
}

// ANSI.SYS undoes bold and blink only by a reset, after which every colour is set again.
bool UndoneByReset(std::optional<Attribute> from, Attribute to, ColourScheme scheme) {
  if (scheme != ColourScheme::AnsiSys16 || !from) return false;
  // Only losing bold or blink counts; gaining either can be added to what is there.
  const bool boldDropped = (ForegroundOf(*from) & kBrightBit) != 0 && (ForegroundOf(to) & kBrightBit) == 0;
  return boldDropped || (BlinksIn(*from) && !BlinksIn(to));
}

}  // namespace

std::string AttributeChange(std::optional<Attribute> from, Attribute to, ColourScheme scheme) {
  if (from == to) return {};
  // Emptying the local copy makes every later test treat the old state as unknown. Under
  // AnsiSys16, bright white on black to normal white on black thus becomes 0;37;40.
  if (UndoneByReset(from, to, scheme)) from.reset();
  std::string parameters;
  // The reset must come first, as it would wipe out any parameter placed before it.
  if (!from) AddParameter(parameters, kResetParameter);
  const std::optional<int> fromForeground = from ? std::optional<int>(ForegroundOf(*from)) : std::nullopt;
  if (!from || ForegroundOf(*from) != ForegroundOf(to))
    AddForeground(parameters, fromForeground, ForegroundOf(to), scheme);
  if (!from || BackgroundOf(*from) != BackgroundOf(to)) AddBackground(parameters, BackgroundOf(to), scheme);
  if (BlinksIn(to) && (!from || !BlinksIn(*from))) AddParameter(parameters, kBlinkParameter);
  // Never reached with blink to undo under AnsiSys16, because `from` was emptied above.
  if (!BlinksIn(to) && from && BlinksIn(*from)) AddParameter(parameters, kNoBlinkParameter);
  return std::string(sequences::kControlSequenceIntroducer) + parameters + sequences::kGraphicRenditionFinal;
}

}  // namespace console::ansi

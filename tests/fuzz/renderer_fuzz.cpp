// Drives the renderer with pages and changes chosen by the input, and checks every
// frame on libvterm: the emulated screen must equal the page, with the cursor. The
// choices take the input's bytes while they last, then a generator seeded by the input,
// so that every input is a run of whole steps.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <string>

#include "page_changes.h"
#include "renderer_oracle.h"

namespace {

using console::ansi::ColourScheme;

constexpr unsigned kByteValues = 256;
constexpr std::array<ColourScheme, 3> kSchemes = {ColourScheme::Standard16, ColourScheme::BoldForBright16,
                                                  ColourScheme::TrueColour};
constexpr int kSteps = 12;
constexpr unsigned kDisturbOneIn = 16;

class InputChoices {
 public:
  explicit InputChoices(std::span<const std::uint8_t> input) : input_(input) {
    std::mt19937::result_type seed = 0;
    for (const std::uint8_t byte : input) seed = seed * 31 + byte;
    random_.seed(seed);
  }
  // One byte for a choice among up to 256, two for more.
  unsigned Choose(unsigned count) {
    unsigned value = NextByte();
    if (count > kByteValues) value = value * kByteValues + NextByte();
    return value % count;
  }

 private:
  unsigned NextByte() { return at_ < input_.size() ? input_[at_++] : static_cast<unsigned>(random_() % kByteValues); }
  std::span<const std::uint8_t> input_;
  std::size_t at_ = 0;
  std::mt19937 random_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputChoices choices(std::span<const std::uint8_t>(data, size));
  console::ansi::TerminalProfile profile;
  profile.colours = kSchemes[choices.Choose(kSchemes.size())];
  profile.erasesWithBackground = choices.Choose(2) == 0;
  profile.editsCharactersInRow = choices.Choose(2) == 0;
  oracle::PageChanges changes([&choices](unsigned count) { return choices.Choose(count); });
  oracle::RendererOracle terminal(profile);
  console::ScreenImage page = changes.RandomPage();
  for (int step = 0; step < kSteps; ++step) {
    const std::string differences = terminal.Show(page, changes.RandomCursor());
    if (!differences.empty()) {
      std::fprintf(stderr, "%s\nthe frame: %s\n", differences.c_str(), oracle::Printable(terminal.LastFrame()).c_str());
      std::abort();
    }
    page = changes.Changed(page);
    if (choices.Choose(kDisturbOneIn) == 0) terminal.Disturb(changes.RandomCursor());
  }
  return 0;
}
